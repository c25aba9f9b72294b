/*
 * Provides SQL syntax highlighting and a plain-text editor with a line-number gutter.
 * TSqlHighlighter formats one line (block) at a time and passes an unfinished block comment or
 * single-quoted string on to the next line through the block state. Each format also stores its
 * kind as a custom property, so KindAt can read back how a position was marked. TSqlEditor owns
 * the highlighter and a TLineNumberArea child that sits in the left viewport margin; the margin
 * widens as the line count grows, and the gutter repaints on every update request. Loading,
 * setting and saving text all clear the document's modified flag.
 */
#include "ui/SqlEditor.h"

#include <QFontDatabase>
#include <QPainter>
#include <QTextBlock>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/StringList.h"

namespace {
// Words shown as keywords, upper case (sorted once for a binary search).
constexpr const char* Keywords[] = {
    "ADD",       "ALL",        "ALTER",      "AND",       "ANY",        "AS",        "ASC",       "AUTOINCREMENT",
    "AUTO_INCREMENT", "BEGIN", "BETWEEN",    "BIGINT",    "BLOB",       "BOOLEAN",   "BY",        "CASCADE",
    "CASE",      "CAST",       "CHAR",       "CHECK",     "COLUMN",     "COMMIT",    "CONSTRAINT", "CREATE",
    "CROSS",     "CURRENT",    "DATABASE",   "DATE",      "DECIMAL",    "DECLARE",   "DEFAULT",   "DEFINE",
    "DELETE",    "DESC",       "DISTINCT",   "DOUBLE",    "DROP",       "ELSE",      "END",       "ESCAPE",
    "EXCEPT",    "EXEC",       "EXECUTE",    "EXISTS",    "EXPLAIN",    "FALSE",     "FETCH",     "FLOAT",
    "FOR",       "FOREIGN",    "FROM",       "FULL",      "FUNCTION",   "GRANT",     "GROUP",     "HAVING",
    "IF",        "IN",         "INDEX",      "INNER",     "INSERT",     "INT",       "INTEGER",   "INTERSECT",
    "INTO",      "IS",         "JOIN",       "KEY",       "LEFT",       "LIKE",      "LIMIT",     "MERGE",
    "NOT",       "NULL",       "NUMBER",     "NUMERIC",   "OFFSET",     "ON",        "OR",        "ORDER",
    "OUTER",     "OVER",       "PARTITION",  "PIVOT",     "PRAGMA",     "PRIMARY",   "PROCEDURE", "REAL",
    "REFERENCES", "REPLACE",   "RETURNING",  "REVOKE",    "RIGHT",      "ROLLBACK",  "ROW",       "ROWS",
    "SCHEMA",    "SELECT",     "SET",        "SMALLINT",  "TABLE",      "TEXT",      "THEN",      "TIME",
    "TIMESTAMP", "TO",         "TRIGGER",    "TRUE",      "TRUNCATE",   "UNION",     "UNIQUE",    "UPDATE",
    "USING",     "VALUES",     "VARCHAR",    "VIEW",      "WHEN",       "WHERE",     "WITH",      "WITHOUT",
    "VARCHAR2",  "NVARCHAR",
};

// The highlighter's own property on each character: its kind.
constexpr int KindProperty = QTextFormat::UserProperty + 1;

// Block states: whether the line ends inside a block comment or a string.
enum TState { stNormal = 0, stInComment = 1, stInString = 2 };

// Digits, '$', '#' and any non-ASCII character count as name characters, so "#tmp1" is read as a
// single word.
bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$' || c == '#' || c.unicode() > 127; }
}  // namespace

TSqlHighlighter::TSqlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
  // colours[k] goes to kind k; hkPlain keeps the editor's default colour but still carries its
  // kind property.
  const QColor colours[] = {QColor(), QColor(0, 0, 160), QColor(160, 0, 0), QColor(128, 0, 128),
                            QColor(0, 128, 0), QColor(0, 128, 128)};
  for (int k = 0; k < 6; ++k) {
    if (k != hkPlain) FFormats[k].setForeground(colours[k]);
    // This property is what KindAt reads back from the block layout.
    FFormats[k].setProperty(KindProperty, k);
  }
  FFormats[hkKeyword].setFontWeight(QFont::Bold);
  FFormats[hkComment].setFontItalic(true);
}

// The word is upper-cased before the search, so "select" matches. The array is sorted on first use
// because its last entries are out of order.
bool TSqlHighlighter::IsKeyword(const QString& word) {
  static const std::vector<std::string> sorted = [] {
    std::vector<std::string> v(std::begin(Keywords), std::end(Keywords));
    std::sort(v.begin(), v.end());
    return v;
  }();
  return std::binary_search(sorted.begin(), sorted.end(), word.toUpper().toStdString());
}

void TSqlHighlighter::Mark(int start, int count, TKind kind) {
  // Zero-length ranges are skipped.
  if (count > 0) setFormat(start, count, FFormats[kind]);
}

void TSqlHighlighter::highlightBlock(const QString& text) {
  const int n = static_cast<int>(text.size());
  int i = 0;
  // A comment or string literal left open by the line before goes on here.
  int carried = previousBlockState() < 0 ? stNormal : previousBlockState();
  // Setting normal up front means every return below that does not set a state ends the line in
  // normal state.
  setCurrentBlockState(stNormal);
  if (carried == stInComment) {
    int end = static_cast<int>(text.indexOf("*/"));
    if (end < 0) {
      Mark(0, n, hkComment);
      setCurrentBlockState(stInComment);
      return;
    }
    Mark(0, end + 2, hkComment);
    i = end + 2;
  } else if (carried == stInString) {
    carried = stNormal;
    int j = 0;
    // A doubled '' stays inside the carried string: in "it''s' x" the string ends at the quote
    // after "s".
    for (; j < n; ++j) {
      if (text[j] != '\'') continue;
      if (j + 1 < n && text[j + 1] == '\'') { ++j; continue; }
      break;
    }
    if (j >= n) {
      Mark(0, n, hkString);
      setCurrentBlockState(stInString);
      return;
    }
    Mark(0, j + 1, hkString);
    i = j + 1;
  }
  while (i < n) {
    QChar c = text[i];
    // A "--" comment runs to the line end and leaves the state normal.
    if (c == '-' && i + 1 < n && text[i + 1] == '-') {
      Mark(i, n - i, hkComment);
      return;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      int end = static_cast<int>(text.indexOf("*/", i + 2));
      if (end < 0) {
        Mark(i, n - i, hkComment);
        setCurrentBlockState(stInComment);
        return;
      }
      Mark(i, end + 2 - i, hkComment);
      i = end + 2;
      continue;
    }
    if (c == '\'' || c == '"' || c == '`') {
      // A doubled quote stays inside; a string literal may go on past the line end.
      int j = i + 1;
      for (; j < n; ++j) {
        if (text[j] != c) continue;
        if (j + 1 < n && text[j + 1] == c) { ++j; continue; }
        break;
      }
      TKind kind = c == '\'' ? hkString : hkQuotedName;
      // Only an unclosed single-quoted string carries to the next line; an unclosed "..." or `...`
      // colours the rest of this line only.
      if (j >= n) {
        Mark(i, n - i, kind);
        if (c == '\'') setCurrentBlockState(stInString);
        return;
      }
      Mark(i, j + 1 - i, kind);
      i = j + 1;
      continue;
    }
    // Digits and dots are taken as one run, so "1.2.3" is one number. An exponent is taken only
    // with a digit after it: "2e+5" is whole, while in "2e" only "2" is marked and "e" starts a
    // name.
    if (c.isDigit() || (c == '.' && i + 1 < n && text[i + 1].isDigit())) {
      int j = i;
      while (j < n && (text[j].isDigit() || text[j] == '.')) ++j;
      if (j < n && (text[j] == 'e' || text[j] == 'E')) {
        int k = j + 1;
        if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
        if (k < n && text[k].isDigit()) {
          j = k;
          while (j < n && text[j].isDigit()) ++j;
        }
      }
      Mark(i, j - i, hkNumber);
      i = j;
      continue;
    }
    if (IsNameChar(c)) {
      int j = i;
      while (j < n && IsNameChar(text[j])) ++j;
      // Names that are not keywords stay unformatted.
      if (IsKeyword(text.mid(i, j - i))) Mark(i, j - i, hkKeyword);
      i = j;
      continue;
    }
    // Spaces, operators and other characters are passed over unmarked.
    ++i;
  }
}

TSqlHighlighter::TKind TSqlHighlighter::KindAt(const QTextBlock& block, int pos) {
  // A position outside every formatted range counts as plain.
  for (const QTextLayout::FormatRange& r : block.layout()->formats())
    if (pos >= r.start && pos < r.start + r.length) return static_cast<TKind>(r.format.intProperty(KindProperty));
  return hkPlain;
}

class TLineNumberArea : public QWidget {
public:
  explicit TLineNumberArea(TSqlEditor* editor) : QWidget(editor), FEditor(editor) {}
  QSize sizeHint() const override { return QSize(FEditor->LineNumberAreaWidth(), 0); }

protected:
  void paintEvent(QPaintEvent* event) override { FEditor->PaintLineNumbers(event); }

private:
  TSqlEditor* FEditor;
};

TSqlEditor::TSqlEditor(QWidget* parent) : QPlainTextEdit(parent) {
  QFont font("Courier New", 13);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  setFont(font);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  FLineNumbers = new TLineNumberArea(this);
  FLineNumbers->setObjectName("LineNumbers");
  FHighlighter = new TSqlHighlighter(document());
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this](int) { UpdateMargins(); });
  connect(this, &QPlainTextEdit::updateRequest, this,
          [this](const QRect& rect, int dy) { UpdateLineNumberArea(rect, dy); });
  UpdateMargins();
}

// Example: 250 lines give 3 digits and 5 lines give 2; the width is 8 px plus at least two digit
// widths.
int TSqlEditor::LineNumberAreaWidth() const {
  int digits = 1;
  for (int max = std::max(1, blockCount()); max >= 10; max /= 10) ++digits;
  return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 2);
}

void TSqlEditor::UpdateMargins() { setViewportMargins(LineNumberAreaWidth(), 0, 0, 0); }

void TSqlEditor::UpdateLineNumberArea(const QRect& rect, int dy) {
  // A nonzero dy is a vertical scroll, so the gutter shifts by the same amount; otherwise only the
  // updated strip is repainted.
  if (dy)
    FLineNumbers->scroll(0, dy);
  else
    FLineNumbers->update(0, rect.y(), FLineNumbers->width(), rect.height());
  // An update of the whole viewport also recomputes the margin, for example after a font change.
  if (rect.contains(viewport()->rect())) UpdateMargins();
}

void TSqlEditor::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  QRect r = contentsRect();
  // The gutter fills the left strip of the contents rect, the same width as the viewport margin.
  FLineNumbers->setGeometry(QRect(r.left(), r.top(), LineNumberAreaWidth(), r.height()));
}

void TSqlEditor::PaintLineNumbers(QPaintEvent* event) {
  QPainter painter(FLineNumbers);
  painter.fillRect(event->rect(), palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::PlaceholderText));
  QTextBlock block = firstVisibleBlock();
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  int bottom = top + qRound(blockBoundingRect(block).height());
  // Walks down from the first visible block until below the dirty area and draws 1-based numbers
  // right-aligned, 4 px from the gutter's edge.
  while (block.isValid() && top <= event->rect().bottom()) {
    if (block.isVisible() && bottom >= event->rect().top())
      painter.drawText(0, top, FLineNumbers->width() - 4, fontMetrics().height(), Qt::AlignRight,
                       QString::number(block.blockNumber() + 1));
    block = block.next();
    top = bottom;
    bottom = top + qRound(blockBoundingRect(block).height());
  }
}

std::string TSqlEditor::SelectedText() const {
  // The editor marks line breaks of a selection as paragraph separators.
  return textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n').toStdString();
}

std::string TSqlEditor::Text() const { return toPlainText().toStdString(); }

void TSqlEditor::SetText(const std::string& text) {
  setPlainText(QString::fromStdString(text));
  // Text that was just set does not count as unsaved.
  document()->setModified(false);
}

void TSqlEditor::LoadFromFile(const std::string& fileName) {
  TStringList lines;
  lines.LoadFromFile(fileName);
  std::string text;
  for (int i = 0; i < lines.Count(); ++i) {
    if (i) text += '\n';
    text += lines[i];
  }
  SetText(text);
}

void TSqlEditor::SaveToFile(const std::string& fileName) {
  TStringList lines;
  lines.SetText(Text());
  lines.SaveToFile(fileName);
  document()->setModified(false);
}

// Modified text that is empty or only whitespace is not reported as unsaved.
bool TSqlEditor::HasUnsavedText() const { return document()->isModified() && !toPlainText().trimmed().isEmpty(); }
