#pragma once

#include "platform/printer/Printer.h"

#include <QChar>
#include <QString>

// The documents the printer tests print.
namespace printer_test {

// A table of `rows` x `cols` cells: header row 0 "Col07", header column 0 "Row12", data
// cells "r12c07".
inline void addTable(platform::printer::Printer &printer, int rows, int cols)
{
    printer.startTable();
    printer.setTableCols(cols);
    printer.setTableRows(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            QString text =
                QStringLiteral("r%1c%2").arg(r, 2, 10, QChar(u'0')).arg(c, 2, 10, QChar(u'0'));
            if (r == 0)
                text = QStringLiteral("Col%1").arg(c, 2, 10, QChar(u'0'));
            else if (c == 0)
                text = QStringLiteral("Row%1").arg(r, 2, 10, QChar(u'0'));
            printer.setCellText(r + 1, c + 1, text);
        }
    }
    printer.setDataArea(2, 2, rows, cols, 8);
    printer.endTable();
}

inline void startLikeTheView(platform::printer::Printer &printer)
{
    printer.setMarginLeft("0.5in");
    printer.setMarginRight("0.5in");
    printer.setMarginTop("1in");
    printer.setMarginBottom("1in");
    printer.startDoc();
    printer.setText("A wide view");
}

} // namespace printer_test
