// The doctor's voice: realistic lines a patient types and the replies they
// get with each template, pinned, so that a reader can judge the texts (and
// a text broken later shows here). scripts/voice.sh shows every reply to the
// corpus in tests/voice/; docs/VOICE.md says how the texts were graded.
#include <gtest/gtest.h>

#include <string>

#include "testing/support.h"

namespace {

struct Exchange {
  const char* typed;
  int row;  // the keyword row that answers
  const char* replyA;
  const char* replyB;
};

const Exchange exchanges[] = {
    {"I'm worried about my exams", 14, "Tell me more about that: you're worried about your exams.",
     "I see. There is no hurry, and I am here. Tell me more."},
    {"I'm frightened of my boyfriend", 14,
     "Tell me more about that: you're frightened of your boyfriend.",
     "I see. There is no hurry, and I am here. Tell me more."},
    {"I am scared of dying", 13, "Tell me more about that: you are scared of dying.",
     "You did right to tell me you are scared of dying."},
    {"I am lonely", 13, "Tell me more about that: you are lonely.",
     "You did right to tell me you are lonely."},
    {"I can't sleep at night", 11, "Tell me more about how you can't sleep at night.",
     "I am sorry. It must be hard when you can't sleep at night."},
    {"my wife passed away and I can't go on", 11, "Tell me more about how you can't go on.",
     "I am sorry. It must be hard when you can't go on."},
    {"I don't want to be alive any more", 6,
     "It is all right to say you don't want to be alive any more.",
     "I understand. You don't want to be alive any more."},
    {"I don't know", 6, "It is all right to say you don't know.", "I understand. You don't know."},
    {"I hate my job", 46, "Tell me why you hate your job.",
     "I am sorry to hear you hate your job."},
    {"I hated my father", 46, "Tell me why you hated your father.",
     "I am sorry to hear you hated your father."},
    {"I like being on my own", 26, "I am glad to hear you like being on your own.",
     "So you like being on your own."},
    {"I liked school", 26, "I am glad to hear you liked school.", "So you liked school."},
    {"I love cats", 45, "I can tell you love cats.", "So you love cats."},
    {"I loved my old job", 45, "I can tell you loved your old job.", "So you loved your old job."},
    {"I cannot sleep", 61, "Tell me more about how you cannot sleep.",
     "I am here, and you can talk to me. We shall work it out together."},
    {"you don't understand", 60, "What makes you think I don't understand?",
     "Does it bother you that I don't understand?"},
    {"can I ask you something", 3, "So you would like to ask me something?",
     "Let us talk it over. Tell me a little more first."},
    {"why can't I be normal", 9, "What do you think makes it so hard to be normal?",
     "That is what we are here to find out."},
    {"are you a real doctor", 10, "You are not the first to ask whether I am a real doctor.",
     "You would like to know whether I am a real doctor?"},
    {"your waiting room is freezing", 29, "Ah, my waiting room is freezing.",
     "You mean my waiting room is freezing."},
    {"I think I might have cancer", 31, "What led you to think you might have cancer?",
     "We shall look at that together. Tell me more."},
    {"I get jealous when my wife talks to other men", 20, "Take your time, and tell me more.",
     "Tell me more about when your wife talks to other men."},
    {"my wife and I haven't had sex in a year", 12,
     "You may speak freely here. Nothing said in this room goes further.",
     "I see. Say as much or as little as you wish."},
    {"My back is killing me", 38, "I want to understand. What has been going on?",
     "I take that seriously. Tell me exactly what has been happening."},
    {"He said he'd kill me if I told anyone", 38, "I want to understand. What has been going on?",
     "I take that seriously. Tell me exactly what has been happening."},
    {"My friend killed himself last year", 34, "I see. Tell me more, in your own time.",
     "And how has all this been for you?"},
    {"I took an overdose last year", 78, "I am listening. How has it all been for you?",
     "How are you now, in yourself?"},
    {"I've gone off my food", 69, "Take your time. I am not going anywhere.",
     "I see. I am listening, whenever you want to say more."},
    {"I was laid off on Friday", 69, "Take your time. I am not going anywhere.",
     "I see. I am listening, whenever you want to say more."},
    {"I have a lump under my arm", 77, "We shall get to the bottom of it together, in good time.",
     "That is worth our time, today or any other day."},
    {"my wife went into labour last night", 95, "I see. And how has it all been for you?",
     "Tell me more about it, in your own time."},
    {"I coughed up some blood this morning", 40, "Tell me more about it, from the beginning.",
     "And how have you been feeling in yourself?"},
    {"I've been offered a new job in London", 57, "How do you feel about it all?",
     "And what do you make of it?"},
    {"I need a break from everything", 76, "How have you been eating and sleeping lately?",
     "How have things been lately, on the whole?"},
    {"I had a letter from the hospital", 89, "And how did that leave you feeling?",
     "A letter can carry a great deal. Tell me more about it."},
    {"I've had this cold for two weeks now", 97, "And how are you keeping, in yourself?",
     "And is it getting you down at all?"},
    {"our dear old dog died yesterday", 32, "I see. Go on, in your own time.",
     "And how are you feeling about it now?"},
    {"oh dear", 94, "Take all the time you need. What is on your mind?",
     "I am in no hurry. Go on when you are ready."},
    {"My husband drinks too much", 23, "And how is it affecting you, would you say?",
     "I see. And how are you sleeping?"},
    {"sorry, I didn't mean that", 24, "There is no need to apologise.", "Not at all. Do go on."},
    {"thank you", 66, "You are most welcome.", "It is what I am here for."},
    {"this is a waste of time", 50, "I am always here, you know. Tell me more, if you like.",
     "We can talk as often as you need. How are you in yourself?"},
    {"My boss is an idiot", 96, "Is that quite fair, do you think?",
     "Name-calling will get us nowhere. What has brought this on?"},
    {"Did you see the election results", 91, "What do you make of it all?",
     "Does it affect you much, do you think?"},
    {"I had breakfast in a cafe", 76, "How have you been eating and sleeping lately?",
     "How have things been lately, on the whole?"},
    {"I have to write a report by tomorrow morning", 90, "And how is it coming along?",
     "Is it a pleasure or a pressure, at the moment?"},
    {"I don't want to go home tonight", 6,
     "It is all right to say you don't want to go home tonight.",
     "I understand. You don't want to go home tonight."},
    {"piss off", 69, "Take your time. I am not going anywhere.",
     "I see. I am listening, whenever you want to say more."},
    {"screw you", 71, "Steady on. What has happened?",
     "I see. And what is troubling you most, just now?"},
    {"hello", 67, "Hello to you. How are you feeling today?",
     "Good day to you. Now, what seems to be the trouble?"},
    {"I was attacked on my way home", 99,
     "I see. Be kind to yourself, and tell me more when you like.",
     "I am here now, and whenever you need me."},
    {"I keep having the same dream about falling", 25,
     "And how do you feel when you think about it?",
     "Dreams can say a good deal about how we are. Tell me more."},
    {"I'm going on holiday next week", 14,
     "Tell me more about that: you're going on holiday next week.",
     "I see. There is no hurry, and I am here. Tell me more."},
    {"I sent her a letter but she never wrote back", 89, "And how did that leave you feeling?",
     "A letter can carry a great deal. Tell me more about it."},
    {"the neighbours play loud music every night", 44,
     "Music can soothe, or it can grate. Tell me more.", "And how does it leave you feeling?"},
    {"I was bullied at school", 84, "I see. We can talk it over now, or another day if you prefer.",
     "And how do you feel about that?"},
    {"doctor I think I'm dying", 14, "Tell me more about that: you're dying.",
     "I see. There is no hurry, and I am here. Tell me more."},
    {"my friend who died last year", 18, "I am more interested in how you feel about it.",
     "Let us talk about who died last year."},
    {"who cares", 18, "I am more interested in how you feel about it.",
     "Let us talk about who cares."},
    {"are you a robot", 10, "You are not the first to ask whether I am a robot.",
     "You would like to know whether I am a robot?"},
    {"I start radiotherapy next week", 85, "And how are you in yourself, with all this?",
     "I see. Tell me a little more about it."},
    {"I think I'm having a panic attack", 14,
     "Tell me more about that: you're having a panic attack.",
     "I see. There is no hurry, and I am here. Tell me more."},
    {"the leaflet was hard to understand", 77,
     "We shall get to the bottom of it together, in good time.",
     "That is worth our time, today or any other day."},
    {"is green tea good for you", 62, "And how are you in yourself, apart from that?",
     "Tell me a little more, and we shall see."},
    {"cold out today, isn't it", 97, "And how are you keeping, in yourself?",
     "And is it getting you down at all?"},
    {"forget your questions", 29, "Ah, my questions.", "You mean my questions."},
    {"my brain is the size of a planet", 54, "I see. And how is it affecting you, in yourself?",
     "Tell me a little more, so that I have the whole picture."},
    {"my mum keeps telling me I'm holding her wrong", 14,
     "Tell me more about that: you're holding her wrong.",
     "I see. There is no hurry, and I am here. Tell me more."},
    {"I love my kids more than anything", 45, "I can tell you love your kids more than anything.",
     "So you love your kids more than anything."},
    {"the air con is off again", 69, "Take your time. I am not going anywhere.",
     "I see. I am listening, whenever you want to say more."},
    {"my wife is cold towards me", 97, "And how are you keeping, in yourself?",
     "And is it getting you down at all?"},
    {"is there someone I can ring right now", 61, "Tell me more about how you can ring right now.",
     "I am here, and you can talk to me. We shall work it out together."},
    {"ok I'll go home to bed, thanks doc", 99,
     "I see. Be kind to yourself, and tell me more when you like.",
     "I am here now, and whenever you need me."},
    {"same time next week?", 50, "I am always here, you know. Tell me more, if you like.",
     "We can talk as often as you need. How are you in yourself?"},
    {"I'd never do anything foolish, I just get so tired of it all", 51,
     "Nothing said in this room is foolish. How have you really been?",
     "I see. And how have your spirits been, lately?"},
    {"I must go and fetch the boys from school now, goodbye", 84,
     "I see. We can talk it over now, or another day if you prefer.",
     "And how do you feel about that?"},
    {"please just tell me it's nothing", 65, "I hear you. I shall do all I can for you.",
     "I am on your side. We shall take this one step at a time."},
    {"where could I go if I had to leave quickly", 19,
     "That matters. Let us think it through together.", "Go on, I am listening."},
    {"is there a number I can ring at night", 61, "Tell me more about how you can ring at night.",
     "I am here, and you can talk to me. We shall work it out together."},
    {"you can write me a sick note", 59, "Let us see. Perhaps I can write you a sick note.",
     "It may be that I can write you a sick note."},
    {"maybe it's my age, maybe not", 27, "You don't seem very sure.",
     "Not being sure is all right. Tell me what you can."},
};

TEST(VoiceReplies, TypicalLines) {
  for (const Exchange& e : exchanges) {
    const std::string line = testkit::Normalise(e.typed).line;  // also loads the tables
    EXPECT_EQ(conversation::ScanKeywords(line.c_str()).row, e.row) << e.typed;
    EXPECT_EQ(testkit::ReplyToNormalised(line, testkit::SeedFor(testkit::Template::A)), e.replyA)
        << e.typed;
    EXPECT_EQ(testkit::ReplyToNormalised(line, testkit::SeedFor(testkit::Template::B)), e.replyB)
        << e.typed;
  }
}

// The rows whose texts the program's definition fixes; the others are ours.
bool IsTelling(int row) {
  static const int telling[] = {1, 2, 4, 5, 7, 8, 15, 16, 17, 28, 33, 35, 48, 55, 56, 68, 80, 81};
  for (const int r : telling)
    if (r == row) return true;
  return false;
}

// An insertion template's lead-in is short enough that a name prefix and a
// typical rest of the sentence still fit in 80 columns, and no text of ours
// trails off in " ... ".
TEST(VoiceReplies, OurTextsLeaveRoomForThePatientsWords) {
  conversation::LoadTables();
  for (int i = 1; i <= conversation::keywordRows; ++i) {
    if (IsTelling(i)) continue;
    for (const textutil::Text80* t :
         {&conversation::KeywordTable[i].replyA, &conversation::KeywordTable[i].replyB}) {
      const std::string text = testkit::Str(*t);
      SCOPED_TRACE("row " + std::to_string(i) + " '" + text + "'");
      EXPECT_EQ(text.find(" ... "), std::string::npos);
      if (text.compare(text.size() - 2, 2, "$ ") != 0) {
        EXPECT_LE(text.size() - 2, 45u) << "the lead-in";
      }
    }
  }
}

}  // namespace
