// The doctor's voice: realistic lines a patient types and the replies they
// get with each template, pinned, so that a reader can judge the texts.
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
    {"I like my job", 26, "Why do you like your job?",
     "What else do you like, apart from your job?"},
    {"I don't know", 6, "Why don't you know?", "Is it really true that you don't know?"},
    {"I don't like my job", 6, "Why don't you like your job?",
     "Is it really true that you don't like your job?"},
    {"I am tired", 13, "How long have you been tired?", "Do you believe it is normal to be tired?"},
    {"I'm sad", 14, "What makes you say you're sad?",
     "You say that as if it explained everything."},
    {"your tie is ugly", 29, "Why do you say my tie is ugly?",
     "Do you honestly believe my tie is ugly?"},
    {"I think so", 31, "What makes you think so?", "Thinking is to be encouraged, in moderation."},
    {"I think my wife hates me", 31, "What makes you think your wife hates you ?",
     "Thinking is to be encouraged, in moderation."},
    {"I love my wife", 45, "How long have you loved your wife?",
     "Does anyone else know that you love your wife?"},
    {"I hate mondays", 46, "Why do you hate mondays?",
     "Hatred is bad for the blood pressure. Must you hate mondays?"},
    {"you can do better", 59, "How do you know I can do better?", "Of course I can do better."},
    {"you do it on purpose", 60, "What makes you think I do it on purpose?",
     "Does it bother you that I do it on purpose?"},
    {"you don't understand", 60, "What makes you think I don't understand?",
     "Does it bother you that I don't understand?"},
    {"you are my only friend", 4, "What makes you think I am your only friend?",
     "I don't like to contradict, but I am not your only friend!"},
    {"can I go home", 3, "Do you think you ought to be allowed to go home?",
     "That depends rather on how much you are paying me."},
    {"why can't I sleep", 9, "What do you think stops you from being able to sleep?",
     "Only you can answer that. I merely send the bill."},
    {"are you a real doctor", 10, "Why does it matter to you whether I am a real doctor?",
     "Would you prefer it if I were not a real doctor?"},
    {"are you listening to me", 10, "Why does it matter to you whether I am listening to you ?",
     "Would you prefer it if I were not listening to you ?"},
    {"I can't sleep", 11, "How do you know you can't sleep?", "Have you really tried to sleep?"},
    {"I can do anything", 61, "Are you sure you can do anything?",
     "Being able to is one thing. Doing it is quite another."},
    {"when will I get better", 20, "All in good time. Tell me more.",
     "Does the timing matter so much? When will you get better?"},
    {"who cares", 18, "Does it matter so much who? I am more interested in you.",
     "Why do you want to know who cares?"},
    {"how do I stop smoking", 17, "What answer would please you most?",
     "Ummm, I think I am supposed to be asking questions here. How do you stop smoking?"},
    {"I feel like an idiot", 7, "Tell me more about feeling like an idiot.",
     "Why do you think you feel like an idiot?"},
    {"I want a new job", 15, "Why do you want  a new job?",
     "I used to know a saying ... I want never gets!"},
    {"am I boring you", 35, "You are boring me .", "No, you are not boring me ."},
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

}  // namespace
