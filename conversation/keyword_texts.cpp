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
    {" can I", "so you would like to ?", "perhaps. Tell me a little more, and we shall see.$ "},
    {" you are", "what makes you think I am ?", "I don't like to contradict, but I am not !"},
    {" you're", "what is your reaction to me being  ?",
     "That may be true, but what is wrong with being ?"},
    {" I don't", "you were right to tell me you don't .", "it is all right to say you don't ."},
    {" I feel", "tell me more about feeling .", "why do you think you feel ?"},
    {"why don't you", "why would you want me to ?",
     "whose supposed to be asking the questions here?$ "},
    {" why can't I", "what do you think makes it so hard to ?",
     "that is what we are here to find out.$ "},
    {" are you", "why do you ask whether I am ?", "you are not the first to ask whether I am ."},
    {" I can't", "how long have you felt you can't ?",
     "I am sorry. It must be hard when you can't ."},

    // 12 - 22
    {" sex", "you may speak freely here. Nothing said in this room goes further.$ ",
     "I see. Say as much or as little as you wish.$ "},
    {" I am", "tell me more about being .", "it cannot be easy, being ."},
    {" I'm", "you're ?", "I see. Tell me a little more about that.$ "},
    {" I want", "why do you want  ?", "I used to know a saying ... I want never gets!$ "},
    {" what", "what do you think?$ ", "what indeed. Have you any thoughts?$ "},
    {" how", "what answer would please you most?$ ",
     "ummm, I think I am supposed to be asking questions here. How ?"},
    {" who", "I am more interested in how you feel about it.$ ", "you wonder who ?"},
    {" where", "a fair question. What makes you ask?$ ",
     "we shall come to that. First, tell me how you are.$ "},
    {" when", "take your time, and tell me more.$ ", "what is it like for you when ?"},
    {" why", "a good question. Why do you think?$ ",
     "that is a fair question. Let us see if we can answer it together.$ "},
    {" perhaps", "you sound rather uncertain.$ ", "perhaps is not a very decisive word, is it?$ "},

    // 23 - 34
    {" drink", "how much, would you say, in an ordinary week?$ ",
     "and how have things been with you lately?$ "},
    {" sorry", "there is no need to apologise.$ ", "not at all. Do go on.$ "},
    {" dream", "do your dreams often trouble you?$ ",
     "dreams can say a good deal about how we are. Tell me more.$ "},
    {" I like", "I am glad to hear you like .", "so you like !"},
    {" maybe", "you don't seem very sure.$ ", "maybe yes, maybe no. Which is it?$ "},
    {" no ", "why are you being negative?$ ", "must you be so negative?$ "},
    {" your", "I shall make a note that my .", "I am sorry my ."},
    {" always", "does that trouble you much?$ ", "and has anything changed lately?$ "},
    {" think", "what makes you think ?", "how long has that been on your mind?$ "},
    {" yes", "I see. Go on, in your own time.$ ", "and how are you feeling about it now?$ "},
    {" computer", "why do you mention computers?$ ", "would you rather be watching neighbours?$ "},
    {" friend", "I am sorry to hear that. Tell me more, in your own time.$ ",
     "and how has all this been for you?$ "},

    // 35 - 46
    {" am I", "you are .", "no, you are not ."},
    {" television", "do you watch a lot of television?$ ",
     "television rots the brain, or so my patients tell me.$ "},
    {" church", "do you go to church often?$ ", "is religion important to you?$ "},
    {" kill", "I want to understand. What has been going on?$ ",
     "that sounds hard. How are you coping with it all?$ "},
    {"fuck", "there is no call for language like that in my consulting room.$ ",
     "I have heard worse, but not often. Shall we start again?$ "},
    {" blood", "I take anything to do with blood seriously. Tell me more.$ ",
     "when did you first notice it?$ "},
    {"phone", "do you spend much time on the phone?$ ",
     "you may telephone my receptionist for another appointment.$ "},
    {" merok ", "ah, the merok. I have treated several cases of that.$ ",
     "a merok, you say? Keep it away from damp and from my desk.$ "},
    {" shit", "must you use that word in here?$ ",
     "really! I have sensitive ears, and a very expensive carpet.$ "},
    {" music", "what sort of music do you like?$ ",
     "music can be very soothing. Do you play anything?$ "},
    {" I love", "it is good to hear you love .", "so you love ."},
    {" I hate", "tell me why you hate .", "I am sorry to hear you hate ."},

    // 47 - 58
    {"program", "do you write programs yourself?$ ",
     "I am rather fond of programs. Some of my best friends are programs.$ "},
    {" help ", "Use simple, ordinary english with one point to each sentence.$ ",
     "Use simple, ordinary english with one point to each sentence.$ "},
    {" TV ", "what do you like to watch, as a rule?$ ",
     "turn it off now and then. Doctor's orders.$ "},
    {" time ", "we have all the time we need. Go on.$ ",
     "time spent on yourself is seldom wasted.$ "},
    {" foolish", "there is nothing foolish about anything said in this room.$ ",
     "foolish is a harsh word. Who taught you to use it?$ "},
    {" tele ", "what do you watch on the tele?$ ",
     "too much tele is bad for the eyes, or so I am told.$ "},
    {" train", "do you travel by train often?$ ", "trains are good for thinking, when they run.$ "},
    {"plane", "are you afraid of flying?$ ", "do you fly often?$ "},
    {" love ", "are you sure about this?$ ", "do you think it is right to love ?"},
    {" marr", "do you think marriage is important today?$ ", "what do you think about marrying ?"},
    {" new", "how do you feel about it all?$ ", "is that weighing on you, or cheering you up?$ "},
    {" dinner", "do you sit down to eat with anyone?$ ", "I do hope you are eating properly.$ "},

    // 59 - 61: the last rows that take the rest of the sentence.
    {" you can", "how do you know I can ?", "we shall see whether I can ."},
    {" you do", "what makes you think I do ?", "does it bother you that I do ?"},
    {" I can", "tell me more about how you can .", "how does that leave you feeling?$ "},

    // 62 - 79
    {" tea ", "do you take sugar in your tea?$ ",
     "a nice cup of tea cures most things. I cure the rest.$ "},
    {" cry", "there is no shame in tears. What has brought them on?$ ",
     "there is a box of tissues on the desk. Help yourself.$ "},
    {" bored", "am I boring you?$ ",
     "boredom is often a sign of something else. What might it be?$ "},
    {" please ", "you are very polite. I like that in a patient.$ ",
     "since you ask so nicely, do go on.$ "},
    {" thank you", "you are most welcome.$ ", "it is what I am here for.$ "},
    {" hello", "hello to you. How are you feeling today?$ ",
     "good day to you. Now, what seems to be the trouble?$ "},
    {" bye", "you can't get rid of me that easily!$ ", "if you want to go, type BYE.$ "},
    {" off", "I am listening. What has been going on?$ ",
     "something is troubling you, I think. Tell me about it.$ "},
    {" danger", "do you feel you are in danger?$ ", "what sort of danger do you mean?$ "},
    {" screw", "steady on. What has happened?$ ", "strong words. Tell me what is wrong.$ "},
    {" laid", "and how did that leave you?$ ", "tell me more about what happened.$ "},
    {" french", "do you speak French?$ ", "ah, the French. Very good cooks, I am told.$ "},
    {" english", "you are making yourself perfectly clear. Go on.$ ",
     "English is a difficult language. I struggle with it myself.$ "},
    {" song", "do you sing?$ ", "please don't sing in here. The walls are thin.$ "},
    {" break", "how have you been eating and sleeping lately?$ ",
     "how have things been lately, on the whole?$ "},
    {" under", "I should like to understand this properly. Go on.$ ",
     "and how long has that been the case?$ "},
    {" over", "that must have been hard. I am listening.$ ", "how are you now, in yourself?$ "},
    {" booze", "is it you who drinks, or someone close to you?$ ",
     "booze is a poor medicine, and I have tried most of them.$ "},

    // 80: its first reply is the one insertion template that has no blank
    // before its mark, so it ends with the patient's last blank instead.
    {" beer", "do you prefer lager or bitter? ", "are you sure that you really like beer?$ "},

    // 81 - 99
    {"understand", "at least someone understands then.$ ",
     "well, I don't understand thats for sure.$ "},
    {" talk", "go on. I have all the time in the world.$ ", "I am listening. Go on.$ "},
    {" coffee", "how many cups of coffee do you drink a day?$ ",
     "too much coffee makes the nerves jumpy. Is that your trouble?$ "},
    {" school", "schools have changed a great deal since my day.$ ",
     "and how do you feel about that?$ "},
    {" radio", "what do you like to listen to?$ ", "does it keep you company?$ "},
    {" disk", "is that the computer sort of disk, or the one in your back?$ ",
     "that sounds a nuisance. How has it affected you?$ "},
    {" walkman", "what do you listen to on it?$ ",
     "mind you keep the volume down. Ears do not grow back.$ "},
    {" game", "do you play games a lot?$ ",
     "life is not a game, though some days it feels like one.$ "},
    {" letter", "and how did that leave you feeling?$ ",
     "a letter can carry a great deal. Tell me more about it.$ "},
    {" write", "and how is it coming along?$ ", "is it a pleasure or a pressure, at the moment?$ "},
    {" elect", "what do you make of it all?$ ", "does it affect you much, do you think?$ "},
    {"vellomar", "ah, vellomar. A tricky business at this time of year.$ ",
     "I have not heard vellomar mentioned since my student days.$ "},
    {"dastrel", "dastrel? I would keep that to yourself, if I were you.$ ",
     "is the dastrel still troubling you? Try a warm compress.$ "},
    {" dear", "tell me what has happened.$ ", "I am in no hurry. Go on when you are ready.$ "},
    {" labour", "and how is everyone now?$ ", "tell me more about it, in your own time.$ "},
    {" idiot", "is that quite fair, do you think?$ ",
     "name-calling will get us nowhere. What has brought this on?$ "},
    {" cold", "has it kept you from sleeping?$ ", "have you had a temperature with it?$ "},
    {" hot", "perhaps you should open a window.$ ",
     "do you often feel hot? We may need to take your temperature.$ "},
    {" home", "I see. Tell me more, in your own words.$ ", "and how are you bearing up?$ "},
};

}  // namespace conversation
