#pragma once
// The workbook: its worksheets and the tables they share (fonts, cell
// formats, number formats, texts, embedded objects), its format settings and
// its error log. Readers fill it; the file source then only queries it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/FormatSettings.h"
#include "app/StringList.h"
#include "app/SysUtils.h"
#include "sheet/CellTrees.h"
#include "sheet/EmbeddedObj.h"
#include "sheet/NumFormat.h"
#include "sheet/SharedStrings.h"
#include "sheet/SheetTypes.h"
#include "sheet/SpreadReader.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/Worksheet.h"

// The part of a workbook every reader sees: error log, last file, options,
// units and format settings.
class TsBasicWorkbook {
public:
  TsBasicWorkbook();
  TsBasicWorkbook(const TsBasicWorkbook&) = delete;
  TsBasicWorkbook& operator=(const TsBasicWorkbook&) = delete;
  ~TsBasicWorkbook() = default;

  // Non-fatal problems met while reading, one a line.
  const TStringList& ErrorMsg() const { return FErrorMsg; }
  void LogErrorText(std::string_view message) { FErrorMsg.Add(std::string(message)); }
  template <typename... Args>
  void LogErrorFormatted(std::string_view format, const Args&... args) {
    LogErrorText(Format(format, args...));
  }
  bool HasProtection() const { return !Protection.Empty(); }

  const TFormatSettings& FormatSettings() const { return FFormatSettings; }
  TFormatSettings& FormatSettings() { return FFormatSettings; }
  TsSizeUnits Units() const { return FUnits; }

  std::string FileName;      // file of the last read
  int32_t FormatID = -1;     // format of the last successful read
  TsWorkbookOptions Options;
  TsWorkbookProtections Protection;

protected:
  TStringList FErrorMsg;
  TsSizeUnits FUnits = suMillimeters;
  TFormatSettings FFormatSettings;
};

// Characters no sheet name may hold.
inline constexpr std::string_view InvalidSheetNameChars = "*/:?[\\]";

class TsWorkbook : public TsBasicWorkbook {
public:
  using TWorkbookEvent = std::function<void(TsWorkbook&)>;
  using TSheetEvent = std::function<void(TsWorkbook&, TsWorksheet*)>;
  using TRemoveSheetEvent = std::function<void(TsWorkbook&, int index)>;
  using TReadCellDataEvent = std::function<void(TsWorkbook&, uint32_t row, uint32_t col, const TCell* cell)>;

  TsWorkbook();
  ~TsWorkbook();

  // --- worksheets ---
  // Raises ESpreadsheetError for an existing name without correction and for
  // an invalid name; with correction a taken name gets the smallest free
  // number appended.
  TsWorksheet* AppendWorksheet(std::string name, bool allowCorrection = false);
  TsWorksheet* WorksheetAt(int index) const;
  TsWorksheet* WorksheetNamed(std::string_view name) const;  // Unicode case-insensitive
  int IndexOfWorksheetNamed(std::string_view name) const;    // ASCII case-insensitive
  int SheetCount() const { return static_cast<int>(FWorksheets.size()); }
  int IndexOfWorksheet(const TsWorksheet* sheet) const;
  void SelectSheet(TsWorksheet* sheet);
  TsWorksheet* ActiveWorksheet() const { return FActiveWorksheet; }
  void RemoveAllWorksheets();
  // Whether the name could be given to a new sheet; with correction a taken
  // name is changed to a free one.
  bool ValidWorksheetName(std::string& name, bool allowCorrection) const;

  // --- fonts ---
  int AppendFont(std::string_view name, float size, TsFontStyles style, TsColor color, int32_t position = fpNormal);
  int IndexOfFont(std::string_view name, float size, TsFontStyles style, TsColor color,
                  int32_t position = fpNormal) const;
  void OverwriteFont(int index, std::string_view name, float size, TsFontStyles style, TsColor color,
                     int32_t position = fpNormal);
  void ChangeDefaultFont(std::string_view name, float size);
  TsFont* DefaultFontObject() const { return FontAt(0); }
  TsFont* FontAt(int index) const;
  int FontCount() const { return static_cast<int>(FFontList.size()); }
  int BuiltinFontCount() const { return FBuiltinFontCount; }
  const std::vector<std::unique_ptr<TsFont>>& FontList() const { return FFontList; }

  // --- cell formats ---
  int RegisterCellFormat(const TsCellFormat& format) { return FCellFormatList.AddUnique(format); }
  TsCellFormat CellFormatAt(int index) const { return *GetPointerToCellFormat(index); }
  // The record itself; an index outside the list gives record 0.
  TsCellFormat* GetPointerToCellFormat(int index) const;
  int CellFormatCount() const { return FCellFormatList.Count(); }
  void RemoveAllCellFormats(bool keepDefault);
  TsCellFormatList& CellFormatList() { return FCellFormatList; }

  // --- number formats ---
  int RegisterNumberFormat(std::string_view formatString);
  TsNumFormatParams* NumberFormatAt(int index) const { return FNumFormatList.Items(index); }
  // Some number format of the workbook has a text section.
  bool HasTextSections() const { return FNumFormatList.HasTextSections(); }
  void RemoveAllNumberFormats() { FNumFormatList.Clear(); }
  TsNumFormatList& NumFormatList() { return FNumFormatList; }

  // --- dates ---
  // Days from 1899-12-30 to the day the file's serial numbers count from:
  // 1462 for the 1904 date system (its serial 0 is 1904-01-01), the days to
  // an OpenDocument file's null date. Date cells hold their date-times; a
  // number cell's format shows its serial moved by them in date sections.
  double DateShift() const { return FDateShift; }
  void SetDateShift(double days) { FDateShift = days; }
  // Excel's 1900 date system, whose serials 1 to 59 stand for the day after
  // this program's day of that number (Excel counts a 1900-02-29 that never
  // was): date cells hold the day, number cells the serial.
  bool Excel1900Serials() const { return FExcel1900Serials; }
  void SetExcel1900Serials(bool on) { FExcel1900Serials = on; }
  // Some serial of the file stands for another day than its number.
  bool ShiftsSerials() const { return FDateShift != 0 || FExcel1900Serials; }
  // The days a date section moves a serial to show its date.
  double DateShiftOfSerial(double serial) const {
    return FDateShift + (FExcel1900Serials && serial >= 1 && serial < 60 ? 1 : 0);
  }
  // The date-time a serial stands for under the format: a time of day
  // (below 1) stays, unless the 1904 system or a null date moves it to its
  // first day under a format that shows a date.
  double DateTimeOfSerial(double serial, const TsNumFormatParams* params) const;
  // The serial a date cell's date-time stands for (what its format chooses
  // its section on): an elapsed time is its serial, and so is a time of day
  // under a format whose first section shows no date.
  double SerialOfDateTime(double value, const TsNumFormatParams* params) const;
  // In a workbook whose serials count from another day than its date-times
  // (the 1904 date system, and Excel's 1900 system up to its 1900-02-29), a
  // serial under a date format that takes a number section
  // ('yyyy-mm-dd;0.00' of -5, '[>=45000]yyyy-mm-dd;0.00' of 30) stays the
  // number the file holds: the cell shows it, and no date-time could give it
  // back exactly.
  bool KeepsSerialAsNumber(double serial, const TsNumFormatParams* params) const;

  // --- texts of the cells ---
  TsStringTable& SharedStrings() { return FSharedStrings; }
  const TsStringTable& SharedStrings() const { return FSharedStrings; }
  // The bytes of text the sheets' cells hold each as a copy of their own
  // beyond what the file writes (see TsWorksheet::HoldCellCopy), all sheets
  // together since the read began; a read holds them to a limit
  // (TsReadLimits::MaxCopiedTextBytes). No limit by default.
  uint64_t CopiedTextBytes() const { return FCopiedTextBytes; }
  void SetCopiedTextLimit(uint64_t limit) { FCopiedTextLimit = limit; }
  // Counts a copy's bytes, or raises ESpreadsheetReadLimitError naming the
  // sheet and the cell (row, col) when they would pass the limit.
  void HoldCopiedText(const TsWorksheet& sheet, uint32_t row, uint32_t col, uint64_t bytes);

  // --- embedded objects ---
  int AddEmbeddedObject(std::unique_ptr<TsEmbeddedObj> object);
  // Loads an image from the stream and appends it with its size in workbook
  // units; an image of no known type is logged and dropped (-1).
  int AppendEmbeddedObject(std::istream& stream, std::string_view fileName);
  int IndexOfEmbeddedObject(std::string_view fileName) const;
  TsEmbeddedObj* GetEmbeddedObj(int index) const;
  int GetEmbeddedObjCount() const { return static_cast<int>(FEmbeddedObjList.size()); }

  // --- units, state and notifications ---
  double ConvertSizeUnits(double value, TsSizeUnits from, TsSizeUnits to) const;
  void SuspendNotifications() { ++FNotificationLock; }
  void ResumeNotifications() { --FNotificationLock; }
  bool NotificationsActive() const { return FNotificationLock == 0; }
  void HoldFormulas() { ++FFormulaHold; }
  void ReleaseFormulas() { --FFormulaHold; }
  int FormulaHoldCount() const { return FFormulaHold; }
  void RefreshIndexCaches();
  void NotifyWorksheetChanged(TsWorksheet* sheet);
  TsReadWriteState ReadWriteState() const { return FReadWriteFlag; }
  bool Reading() const { return FReadWriteFlag == rwsReading; }
  // The read path's bracket around one reader: state reading, notifications
  // held; EndReading refreshes the index caches when the reader succeeded.
  void BeginReading();
  void EndReading(bool succeeded);
  // Resets the workbook to its just-created content before a read attempt.
  void PrepareBeforeReading();

  // --- reading a file (WorkbookRead.cpp) ---
  // Finds the readers of the file by content and extension and tries them in
  // turn until one reads it; raises ESpreadsheetReadError when none does.
  // True when a sheet holds a cell.
  bool HoldsAnyCell() const;
  void LoadFromFileAutoDetect(const std::string& fileName, std::string_view password = {},
                              const TsStreamParams& params = {});
  // One read attempt with the reader of the format (sfidUnknown: detect).
  void LoadFromFileAsFormat(const std::string& fileName, TsSpreadFormatID formatID, std::string_view password = {},
                            const TsStreamParams& params = {});
  // The readable formats whose content check accepts the file, in registry
  // order after moving the Excel 97-2003 format first; text readers are not
  // asked about an OLE file, a ZIP package or content holding a NUL byte.
  std::vector<TsSpreadFormatID> FormatsAcceptingFile(const std::string& fileName);
  std::vector<TsSpreadFormatID> FormatsAcceptingStream(std::istream* stream);
  std::unique_ptr<TsCustomSpreadReader> CreateReaderForFormat(TsSpreadFormatID formatID);
  TsCryptoInfo CryptoInfo;

  TWorkbookEvent OnOpenWorkbook;
  TWorkbookEvent OnCalculate;
  TSheetEvent OnChangeWorksheet;
  TSheetEvent OnRenameWorksheet;
  TSheetEvent OnAddWorksheet;
  TRemoveSheetEvent OnRemoveWorksheet;
  TSheetEvent OnSelectWorksheet;
  TReadCellDataEvent OnReadCellData;

private:
  friend class TsWorksheet;
  void AddBuiltinFonts(std::string_view name, float size);
  int CalculationLock() const { return FCalculationLock; }

  std::vector<std::unique_ptr<TsWorksheet>> FWorksheets;
  // How many sheets bear each name, folded to lower case: a name no sheet
  // bears is told at once, as a workbook of thousands of sheets checks each
  // new one.
  std::unordered_map<std::u16string, int> FSheetNameCounts;
  void CountSheetName(std::string_view name, int delta);
  int FBuiltinFontCount = 0;
  // IndexOfFont's table: the built-in fonts, which OverwriteFont and
  // ChangeDefaultFont change in place, are compared one by one.
  mutable TsFontFinder FFontFinder;
  TsReadWriteState FReadWriteFlag = rwsNormal;
  int FCalculationLock = 0;
  int FFormulaHold = 0;
  int FNotificationLock = 0;
  double FDateShift = 0;
  bool FExcel1900Serials = false;
  int FRebuildFormulasLock = 0;
  TsWorksheet* FActiveWorksheet = nullptr;
  std::vector<std::unique_ptr<TsFont>> FFontList;
  TsNumFormatList FNumFormatList;
  TsCellFormatList FCellFormatList{false};
  std::vector<std::unique_ptr<TsEmbeddedObj>> FEmbeddedObjList;
  TsStringTable FSharedStrings;
  uint64_t FCopiedTextBytes = 0;
  uint64_t FCopiedTextLimit = UINT64_MAX;
};
