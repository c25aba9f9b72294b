#pragma once
// The "View Data" window: the rows of a select statement in a read-only grid
// with a navigator and the number of records.
#include <memory>
#include <string>

#include <QDialog>

class QLabel;
class QPushButton;
class TDacQuery;
class TDBGrid;
class TDBNavigator;
class TDBObjectFactory;

class TViewDataForm : public QDialog {
  Q_OBJECT
public:
  explicit TViewDataForm(QWidget* parent = nullptr);
  ~TViewDataForm() override;

  // The database whose connection the query uses (not owned).
  void SetConnection(TDBObjectFactory* factory);
  // Runs the statement and shows its rows modally; the query is closed when
  // the window closes. A statement that cannot be opened raises before the
  // window shows. The caller sets the caption first.
  void ShowData(const std::string& sql);
  // The statement run and the grid filled, without showing the window.
  void OpenData(const std::string& sql);
  void btnCloseClick();

  TDacQuery& qrySql() { return *FQuery; }
  TDBNavigator* dbnvgr1;
  TDBGrid* grdData;
  QLabel* txtCount;
  QPushButton* btnClose;

private:
  TDBObjectFactory* FFactory = nullptr;
  std::unique_ptr<TDacQuery> FQuery;
};
