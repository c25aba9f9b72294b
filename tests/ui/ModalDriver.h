#pragma once
// Drives windows that run their own modal loop: the action runs once a
// visible top-level widget of that object name is on screen (from inside
// its loop).
#include <functional>
#include <string>

class QWidget;

void WhenShown(const std::string& objectName, std::function<void(QWidget*)> action, int timeoutMs = 20000);
// Closes the next window of that name (a viewer the code under test opens).
void CloseWhenShown(const std::string& objectName);

// Answers the next "Save Session" dialog: the file, then the button
// ("BtnSave", "BtnBatch" or "BtnCancel"). With "BtnBatch" the batch-file
// dialog that follows is answered with OK, its script starting `program`,
// and the viewer of the script is closed.
void AnswerSaveDialogs(const std::string& sessionFile, const std::string& button, const std::string& program = "");
