/*
 * Wraps one owned query in a modal window with a read-only grid, a navigator and a record count.
 * SetConnection points the query at a database, OpenData runs a statement and loads a first screen
 * of rows, and ShowData adds the modal run and closes the query afterwards. The grid is detached
 * from the query before each close, reopen and destruction of the query.
 */
#include "ui/ViewDataForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/SysUtils.h"
#include "dac/DacDBTypes.h"
#include "dac/DacQuery.h"
#include "db/DBDictionary.h"
#include "db/DBObjectFactory.h"
#include "ui/DBGrid.h"
#include "ui/DataSetModel.h"
#include "ui/FormHelpers.h"

namespace {
// Rows per fetch for both the query and the grid model, and also the size of the first screen
// OpenData loads.
constexpr int kFetchRows = 50;
constexpr int kMaxColumnWidth = 300;
}  // namespace

TViewDataForm::TViewDataForm(QWidget* parent) : QDialog(parent), FQuery(std::make_unique<TDacQuery>()) {
  setObjectName("ViewDataForm");
  setWindowTitle("View Data");
  resize(625, 447);
  FQuery->SetFetchRows(kFetchRows);
  FQuery->SetQueryRecCount(true);

  dbnvgr1 = new TDBNavigator(this);
  dbnvgr1->setObjectName("dbnvgr1");
  dbnvgr1->SetVisibleButtons(
      {TNavigateBtn::nbFirst, TNavigateBtn::nbPrior, TNavigateBtn::nbNext, TNavigateBtn::nbLast});
  grdData = new TDBGrid(this);
  grdData->setObjectName("grdData");
  grdData->Model()->SetReadOnly(true);
  grdData->Model()->SetFetchRows(kFetchRows);
  grdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dbnvgr1->SetGrid(grdData);
  txtCount = new QLabel(this);
  txtCount->setObjectName("txtCount");
  txtCount->setTextFormat(Qt::PlainText);
  btnClose = new QPushButton("Close", this);
  btnClose->setObjectName("btnClose");
  connect(btnClose, &QPushButton::clicked, this, [this] { RunHandler([this] { btnCloseClick(); }); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(dbnvgr1);
  layout->addWidget(grdData, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(txtCount, 1);
  bottom->addWidget(btnClose);
  layout->addLayout(bottom);
}

TViewDataForm::~TViewDataForm() {
  grdData->SetDataSet(nullptr);
  FQuery.reset();
}

void TViewDataForm::SetConnection(TDBObjectFactory* factory) {
  FFactory = factory;
  FQuery->SetConnection(factory ? factory->GetConnection() : nullptr);
  FQuery->SpecificOptions().SetValue("FetchAll", "False");
}

void TViewDataForm::OpenData(const std::string& sql) {
  grdData->SetDataSet(nullptr);
  FQuery->Close();
  FQuery->SetSQL(sql);
  TDBDictionary* dictionary = FFactory ? FFactory->GetDictionary() : nullptr;
  // The dictionary decides for each statement whether its records can be counted. With no database
  // the count is asked for, and with no count the label stays empty.
  FQuery->SetQueryRecCount(dictionary ? dictionary->CanCountRecords(sql) : true);
  FQuery->Open();
  txtCount->setText(FQuery->QueryRecCount() ? QString::fromStdString(IntToStr(FQuery->RecordCount()) + " Records")
                                            : QString());
  SetNumericDisplayFormats(*FQuery);
  grdData->SetDataSet(FQuery.get());
  // A first screenful, so that the columns fit what shows.
  while (grdData->Model()->rowCount() < kFetchRows && grdData->Model()->canFetchMore()) grdData->Model()->fetchMore();
  grdData->FitColumns(kMaxColumnWidth);
  if (grdData->Model()->rowCount() > 0) grdData->SelectRow(0);
}

void TViewDataForm::ShowData(const std::string& sql) {
  OpenData(sql);
  exec();
  grdData->SetDataSet(nullptr);
  FQuery->Close();
}

void TViewDataForm::btnCloseClick() { close(); }
