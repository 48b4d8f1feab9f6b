// question_process.h -- the question box's process, ended with the program however it ends.
#pragma once

// While one exists: an ending signal ends the process at once with 0, as Cancel would, and a
// process started in that time (the question box's) is ended with the program, however it ends.
class QuestionShown {
 public:
  QuestionShown();
  ~QuestionShown();
  QuestionShown(const QuestionShown&) = delete;
  QuestionShown& operator=(const QuestionShown&) = delete;

  // False when an ending signal came before the question was shown: do not show it.
  bool Wanted() const { return wanted_; }

 private:
  bool wanted_ = true;
  int done_ = -1;  // a word here tells the guard process that the question is over
};
