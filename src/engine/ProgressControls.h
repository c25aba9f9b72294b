#pragma once
// The controls a progress display draws on, as the engine sees them. The
// window layer implements them over its widgets; tests over plain values.
#include <cstdint>
#include <string>

class TProgressBarControl {
public:
  virtual ~TProgressBarControl() = default;
  virtual void SetMax(int max) = 0;
  virtual int GetMax() const = 0;
  virtual void SetPosition(int position) = 0;
  virtual void Repaint() = 0;
};

class TLabelControl {
public:
  virtual ~TLabelControl() = default;
  virtual void SetCaption(const std::string& text) = 0;
  virtual std::string GetCaption() const = 0;
  virtual void SetHint(const std::string& text) = 0;
  virtual void SetVisible(bool visible) = 0;
  // 0xRRGGBB.
  virtual void SetFontColor(uint32_t rgb) = 0;
  virtual void Repaint() = 0;
};

// A multi-line text output (the run page's log memo).
class TMemoControl {
public:
  virtual ~TMemoControl() = default;
  virtual void AddLine(const std::string& text) = 0;
  virtual void Clear() = 0;
};

constexpr uint32_t ColorBlue = 0x0000FF;
