// The doctor's keyword table: 99 rows of keyword, first reply, second reply.
// Row order is priority order, so an earlier row wins over any later one.
//
// Each reply is written in one of two ways:
//   - a fixed reply ends in "$ " and is said just as it stands, without
//     those two characters;
//   - an insertion template ends in a blank and its closing mark (".", "?"
//     or "!"). The blank is dropped, the rest of the patient's sentence after
//     the keyword (pronouns swapped) goes in its place, and the mark follows.
//     So the template must read well with the patient's own words at its end.
//
// Keep every text within 80 characters and never start one with a blank.
#include "conversation/tables.h"

namespace conversation {

const KeywordText keywordTexts[keywordRows] = {
    // 1 - 11: questions and statements that carry the rest of the sentence.
    {" can you", "perhaps you would like to be able to .",
     "I'm not going to answer that, but why do you ask?$ "},
    {" do you", "yes, I .", "no, I ."},
    {" can I", "so you would like to ?", "let us talk it over. Tell me a little more first.$ "},
    {" you are", "what makes you think I am ?", "I don't like to contradict, but I am not !"},
    {" you're", "what is your reaction to me being  ?",
     "That may be true, but what is wrong with being ?"},
    {" I don't", "it is all right to say you don't .", "I understand. You don't ."},
    {" I feel", "tell me more about feeling .", "why do you think you feel ?"},
    {"why don't you", "why would you want me to ?",
     "whose supposed to be asking the questions here?$ "},
    {" why can't I", "what do you think makes it so hard to ?",
     "that is what we are here to find out.$ "},
    {" are you", "you are not the first to ask whether I am .",
     "you would like to know whether I am ?"},
    {" I can't", "tell me more about how you can't .",
     "I am sorry. It must be hard when you can't ."},

    // 12 - 22
    {" sex", "you may speak freely here. Nothing said in this room goes further.$ ",
     "I see. Say as much or as little as you wish.$ "},
    {" I am", "tell me more about that: you are .", "you did right to tell me you are ."},
    {" I'm", "tell me more about that: you're .",
     "I see. There is no hurry, and I am here. Tell me more.$ "},
    {" I want", "why do you want  ?", "I used to know a saying ... I want never gets!$ "},
    {" what", "what do you think?$ ", "what indeed. Have you any thoughts?$ "},
    {" how", "what answer would please you most?$ ",
     "ummm, I think I am supposed to be asking questions here. How ?"},
    {" who", "I am more interested in how you feel about it.$ ", "let us talk about who ."},
    {" where", "that matters. Let us think it through together.$ ", "go on, I am listening.$ "},
    {" when", "take your time, and tell me more.$ ", "tell me more about when ."},
    {" why", "there is usually a reason, though it is not always plain.$ ",
     "let us see if we can find out together.$ "},
    {" perhaps", "you sound rather uncertain.$ ",
     "nothing need be decided today. What are you weighing up?$ "},

    // 23 - 34
    {" drink", "and how is it affecting you, would you say?$ ",
     "I see. And how are you sleeping?$ "},
    {" sorry", "there is no need to apologise.$ ", "not at all. Do go on.$ "},
    {" dream", "and how do you feel when you think about it?$ ",
     "dreams can say a good deal about how we are. Tell me more.$ "},
    {" I like", "I am glad to hear you like .", "so you like ."},
    {" maybe", "you don't seem very sure.$ ",
     "not being sure is all right. Tell me what you can.$ "},
    {" no ", "why are you being negative?$ ", "must you be so negative?$ "},
    {" your", "ah, my .", "you mean my ."},
    {" always", "I see. And how do you feel about that?$ ", "and has anything changed lately?$ "},
    {" think", "what led you to think ?", "we shall look at that together. Tell me more.$ "},
    {" yes", "I see. Go on, in your own time.$ ", "and how are you feeling about it now?$ "},
    {" computer", "why do you mention computers?$ ", "would you rather be watching neighbours?$ "},
    {" friend", "I see. Tell me more, in your own time.$ ", "and how has all this been for you?$ "},

    // 35 - 46
    {" am I", "you are .", "no, you are not ."},
    {" television", "I see. And how is life treating you, these days?$ ",
     "let us talk about you for a moment. How have things been?$ "},
    {" church", "and what does it mean to you?$ ", "do you find it a comfort?$ "},
    {" kill", "I want to understand. What has been going on?$ ",
     "I take that seriously. Tell me exactly what has been happening.$ "},
    {"fuck", "strong words. Something has upset you, I think. Tell me.$ ",
     "I have heard worse in this room. What has brought this on?$ "},
    {" blood", "tell me more about it, from the beginning.$ ",
     "and how have you been feeling in yourself?$ "},
    {"phone", "and how does that leave you feeling?$ ",
     "I see. Tell me a little more about that.$ "},
    {" merok ", "ah, the merok. I have treated several cases of that.$ ",
     "a merok, you say? Keep it away from damp and from my desk.$ "},
    {" shit", "language! But go on, tell me what is wrong.$ ",
     "I have heard the word before. What has brought it on?$ "},
    {" music", "music can soothe, or it can grate. Tell me more.$ ",
     "and how does it leave you feeling?$ "},
    {" I love", "I can tell you love .", "so you love ."},
    {" I hate", "tell me why you hate .", "I am sorry to hear you hate ."},

    // 47 - 58
    {"program", "and what do you make of it all?$ ", "tell me a little more about it.$ "},
    {" help ", "Use simple, ordinary english with one point to each sentence.$ ",
     "Use simple, ordinary english with one point to each sentence.$ "},
    {" TV ", "what do you like to watch, as a rule?$ ",
     "and how are things at home, on the whole?$ "},
    {" time ", "I am always here, you know. Tell me more, if you like.$ ",
     "we can talk as often as you need. How are you in yourself?$ "},
    {" foolish", "nothing said in this room is foolish. How have you really been?$ ",
     "I see. And how have your spirits been, lately?$ "},
    {" tele ", "what do you watch on the tele?$ ", "is it company for you, or more of a worry?$ "},
    {" train", "tell me a little more about it.$ ", "and how does it leave you feeling?$ "},
    {"plane", "I see. And how is it affecting you, in yourself?$ ",
     "tell me a little more, so that I have the whole picture.$ "},
    {" love ", "are you sure about this?$ ", "do you think it is right to love ?"},
    {" marr", "do you think marriage is important today?$ ", "what do you think about marrying ?"},
    {" new", "how do you feel about it all?$ ", "and what do you make of it?$ "},
    {" dinner", "go on. Leave nothing out, however small.$ ",
     "and how have you been since then, in body and spirits?$ "},

    // 59 - 61: the last rows that take the rest of the sentence.
    {" you can", "let us see. Perhaps I can .", "it may be that I can ."},
    {" you do", "what makes you think I do ?", "does it bother you that I do ?"},
    {" I can", "tell me more about how you can .",
     "I am here, and you can talk to me. We shall work it out together.$ "},

    // 62 - 79
    {" tea ", "and how are you in yourself, apart from that?$ ",
     "tell me a little more, and we shall see.$ "},
    {" cry", "and how are you coping with it all?$ ",
     "take your time. How long has this been going on?$ "},
    {" bored", "boredom can wear anyone down. Tell me more.$ ",
     "boredom is often a sign of something else. What might it be?$ "},
    {" please ", "I hear you. I shall do all I can for you.$ ",
     "I am on your side. We shall take this one step at a time.$ "},
    {" thank you", "you are most welcome.$ ", "it is what I am here for.$ "},
    {" hello", "hello to you. How are you feeling today?$ ",
     "good day to you. Now, what seems to be the trouble?$ "},
    {" bye", "you can't get rid of me that easily!$ ", "if you want to go, type BYE.$ "},
    {" off", "take your time. I am not going anywhere.$ ",
     "I see. I am listening, whenever you want to say more.$ "},
    {" danger", "I take that seriously. Tell me more about it.$ ",
     "what sort of danger do you mean?$ "},
    {" screw", "steady on. What has happened?$ ",
     "I see. And what is troubling you most, just now?$ "},
    {" laid", "and how did that leave you?$ ", "tell me more about what happened.$ "},
    {" french", "I follow you. Tell me how things are with you.$ ",
     "I see. Go on, at whatever pace suits you.$ "},
    {" english", "you are making yourself perfectly clear. Go on.$ ",
     "say it in your own way, and I shall follow.$ "},
    {" song", "music can stir up a great deal. Tell me more.$ ",
     "and how did it leave you feeling?$ "},
    {" break", "how have you been eating and sleeping lately?$ ",
     "how have things been lately, on the whole?$ "},
    {" under", "we shall get to the bottom of it together, in good time.$ ",
     "that is worth our time, today or any other day.$ "},
    {" over", "I am listening. How has it all been for you?$ ", "how are you now, in yourself?$ "},
    {" booze", "drink can cast a long shadow. Tell me more.$ ",
     "and how is it affecting things at home?$ "},

    // 80: its first reply is the one insertion template that has no blank
    // before its mark, so it ends with the patient's last blank instead.
    {" beer", "do you prefer lager or bitter? ", "are you sure that you really like beer?$ "},

    // 81 - 99
    {"understand", "at least someone understands then.$ ",
     "well, I don't understand thats for sure.$ "},
    {" talk", "go on. I have all the time in the world.$ ", "I am listening. Go on.$ "},
    {" coffee", "and how are you sleeping?$ ",
     "coffee can make the nerves jumpy. Have you noticed that?$ "},
    {" school", "I see. We can talk it over now, or another day if you prefer.$ ",
     "and how do you feel about that?$ "},
    {" radio", "and how are you in yourself, with all this?$ ",
     "I see. Tell me a little more about it.$ "},
    {" disk", "that sounds a nuisance. How has it affected you?$ ",
     "and how are you managing, with all this?$ "},
    {" walkman", "what do you listen to on it?$ ",
     "mind you keep the volume down. Ears do not grow back.$ "},
    {" game", "tell me a little more about it.$ ", "and how do you feel about it, on the whole?$ "},
    {" letter", "and how did that leave you feeling?$ ",
     "a letter can carry a great deal. Tell me more about it.$ "},
    {" write", "and how is it coming along?$ ", "is it a pleasure or a pressure, at the moment?$ "},
    {" elect", "what do you make of it all?$ ", "does it affect you much, do you think?$ "},
    {"vellomar", "ah, vellomar. A tricky business at this time of year.$ ",
     "I have not heard vellomar mentioned since my student days.$ "},
    {"dastrel", "dastrel? I would keep that to yourself, if I were you.$ ",
     "is the dastrel still troubling you? Try a warm compress.$ "},
    {" dear", "take all the time you need. What is on your mind?$ ",
     "I am in no hurry. Go on when you are ready.$ "},
    {" labour", "I see. And how has it all been for you?$ ",
     "tell me more about it, in your own time.$ "},
    {" idiot", "is that quite fair, do you think?$ ",
     "name-calling will get us nowhere. What has brought this on?$ "},
    {" cold", "and how are you keeping, in yourself?$ ", "and is it getting you down at all?$ "},
    {" hot", "and how are you keeping, on the whole?$ ", "and how are you finding it yourself?$ "},
    {" home", "I see. Be kind to yourself, and tell me more when you like.$ ",
     "I am here now, and whenever you need me.$ "},
};

}  // namespace conversation
