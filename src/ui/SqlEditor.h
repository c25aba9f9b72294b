#pragma once
// The SQL editor: a plain-text editor in a fixed-pitch font with SQL syntax
// highlighting (keywords, string literals, quoted names, comments, numbers)
// and a line-number area on its left.
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class TSqlHighlighter : public QSyntaxHighlighter {
public:
  // What a character of the text is shown as.
  enum TKind { hkPlain, hkKeyword, hkString, hkQuotedName, hkComment, hkNumber };
  explicit TSqlHighlighter(QTextDocument* document);
  // The kind the highlighter gave the character at position pos of the block
  // (for tests and anyone wanting to know what the colours mean).
  static TKind KindAt(const QTextBlock& block, int pos);
  static bool IsKeyword(const QString& word);

protected:
  void highlightBlock(const QString& text) override;

private:
  void Mark(int start, int count, TKind kind);
  QTextCharFormat FFormats[6];
};

class TSqlEditor : public QPlainTextEdit {
public:
  explicit TSqlEditor(QWidget* parent = nullptr);
  // Width of the line-number area: the digits of the last line number plus a margin.
  int LineNumberAreaWidth() const;
  QWidget* LineNumberArea() const { return FLineNumbers; }
  TSqlHighlighter* Highlighter() const { return FHighlighter; }
  // The selected text with line breaks as "\n", or "" without a selection.
  std::string SelectedText() const;
  std::string Text() const;
  // Text put in by the program (a table's select, a file) counts as saved.
  void SetText(const std::string& text);
  // Loads a UTF-8 text file (EInOutError when it cannot be read) / saves the
  // text to one (EInOutError / EFCreateError when it cannot be written).
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);
  // Statements typed since the text was set, loaded or saved (blank text is none).
  bool HasUnsavedText() const;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  friend class TLineNumberArea;
  void PaintLineNumbers(QPaintEvent* event);
  void UpdateMargins();
  void UpdateLineNumberArea(const QRect& rect, int dy);
  QWidget* FLineNumbers;
  TSqlHighlighter* FHighlighter;
};
