#pragma once
// A label that acts as a link: blue, underlined, a hand cursor; a click
// runs the handler (an exception it raises becomes one message).
#include <QLabel>

#include <functional>

class TLinkLabel : public QLabel {
public:
  TLinkLabel(QWidget* parent, std::function<void()> onClick);

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  std::function<void()> FOnClick;
};
