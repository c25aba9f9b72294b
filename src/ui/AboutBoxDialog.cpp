#include "ui/AboutBoxDialog.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/ClickLabel.h"
#include "app/AppVersion.h"
#include "ui/MakerPages.h"
#include "ui/WizardDlg.h"

TAboutBoxDialog::TAboutBoxDialog() {
  setObjectName("AboutBoxDialog");
  setWindowTitle("About");
  auto* panel = new QFrame(this);
  panel->setObjectName("Panel1");
  panel->setFrameShape(QFrame::StyledPanel);

  ProgramIcon = new QLabel(panel);
  ProgramIcon->setObjectName("ProgramIcon");
  QIcon icon = QApplication::windowIcon();
  // With no application window icon set, the style's computer icon is used, so the picture cell is
  // never empty.
  if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_ComputerIcon);
  ProgramIcon->setPixmap(icon.pixmap(48, 48));
  ProductName = NewPlainLabel(panel, "ProductName", ::AppProductName());
  QFont big = ProductName->font();
  // Five points above the inherited size, so a 9 pt label font gives a 14 pt name.
  big.setPointSize(big.pointSize() + 5);
  big.setBold(true);
  ProductName->setFont(big);
  VersionLabel = NewPlainLabel(panel, "VersionLabel", "Version " + GetAppVersionText());
  Copyright = NewPlainLabel(panel, "Copyright",
                            "Copyright (C) The " + ::AppProductName() + " developers. All rights reserved.");
  HyperType = NewPlainLabel(panel, "HyperType", "HomePage:");
  HyperLink = new TClickLabel(panel, "HyperLink", QString::fromStdString(HomePageAddress()));

  auto* grid = new QGridLayout(panel);
  // The icon spans rows 0 and 1 and is aligned to the top, so the name and version sit beside it
  // and the rows below start under it.
  grid->addWidget(ProgramIcon, 0, 0, 2, 1, Qt::AlignTop);
  grid->addWidget(ProductName, 0, 1, 1, 2);
  grid->addWidget(VersionLabel, 1, 1, 1, 2);
  grid->addWidget(Copyright, 2, 1, 1, 2);
  grid->addWidget(HyperType, 3, 1);
  grid->addWidget(HyperLink, 3, 2);
  // Only the link's column takes spare width, so "HomePage:" keeps its natural width next to the
  // link.
  grid->setColumnStretch(2, 1);

  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  OKButton->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel);
  layout->addLayout(buttons);
  // The hint is read after both layouts exist, and only its width is raised: a hint of 320 x 200
  // gives a fixed 380 x 200.
  setFixedSize(sizeHint().expandedTo(QSize(380, 0)));

  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(HyperLink, &TClickLabel::clicked, this, [this] { HyperLinkClick(); });
}

// The label's shown text is the address that is opened, so that text must stay the bare address.
void TAboutBoxDialog::HyperLinkClick() { OpenUrl(HyperLink->text().toStdString()); }
