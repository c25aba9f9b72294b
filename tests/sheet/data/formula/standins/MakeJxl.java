// Writes standins-jxl.xls with JExcelApi, which computes no formula: it
// stores a stand-in as each result and asks for the calculation in each
// FORMULA record's option flags (0x0002). Then copies that workbook to
// standins-jxl-copy.xls, as JExcelApi copies a workbook it read: every
// formula then has the record id 0x0406. The sheet holds seven rows of
// formulas. Run: java -cp /usr/share/java/jxl.jar:. MakeJxl OUT.xls COPY.xls
import java.io.File;
import jxl.Workbook;
import jxl.write.Formula;
import jxl.write.Label;
import jxl.write.Number;
import jxl.write.WritableSheet;
import jxl.write.WritableWorkbook;

public class MakeJxl {
  public static void main(String[] args) throws Exception {
    WritableWorkbook wb = Workbook.createWorkbook(new File(args[0]));
    WritableSheet s = wb.createSheet("Rows", 0);
    s.addCell(new Label(0, 0, "n"));
    s.addCell(new Label(1, 0, "twice"));
    s.addCell(new Label(2, 0, "running sum"));
    for (int r = 1; r <= 7; ++r) {
      s.addCell(new Number(0, r, r * 1.5));
      s.addCell(new Formula(1, r, "A" + (r + 1) + "*2"));
      s.addCell(new Formula(2, r, "SUM($A$2:A" + (r + 1) + ")"));
    }
    wb.write();
    wb.close();
    Workbook read = Workbook.getWorkbook(new File(args[0]));
    WritableWorkbook copy = Workbook.createWorkbook(new File(args[1]), read);
    copy.write();
    copy.close();
  }
}
