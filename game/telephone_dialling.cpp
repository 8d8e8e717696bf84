// Choosing and dialling the digits of a number with the pulse dial, and browsing the stored
// lines while a free number is on notice.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "errors.h"
#include "numbers.h"
#include "pictures.h"
#include "screen.h"
#include "screen_statements.h"
#include "strings_ops.h"
#include "telephone_game.h"
#include "texts.h"

namespace phone_detail {

namespace {

// Moves the pending digit along the dialling path, dials it as pulses on the dial, and steps
// through stored lines during a notice. NextDigitValue and PreviousDigitValue move digitValue
// between 0 and 9 while drawing or erasing one path step at pathCol. DialDigit turns the value
// into pulses, shows the digit in the number display, adds it to dialledNumber and dialledSum,
// draws the path turning down two rows, and sets digitValue back to 0. Each path character is also
// written into the current line's linePath unless the lines are full, and Browse redraws those
// stored cells.
char& CurrentCell(Telephone& t, int row_offset) {
    return t.lines.PathCell(t.lines.currentLine, t.pathCol, t.pathRow + row_offset);
}

// Once linesFull is set, stored paths stay as they are, while new dialling is still drawn on
// screen.
void StorePath(Telephone& t, int row_offset, char mark) {
    if (!t.lines.linesFull) CurrentCell(t, row_offset) = mark;
}

}  // namespace

void NextDigitValue(Telephone& t) {
    // pathCol is never reset between digits, so it grows by each digit's value and ends at the
    // digit sum. For example, dialling 3 then 4 leaves pathCol at 7, matching dialledSum.
    if (t.digitValue >= 9) return;
    STMT(t.digitValue = static_cast<int16_t>(t.digitValue + 1));
    STMT(t.pathCol = static_cast<int16_t>(t.pathCol + 1));
    // A cell that already holds a mark on this line's stored path is drawn in colour 15, otherwise
    // in yellow.
    STMT(Colour(CurrentCell(t, 0) != ' ' ? kHighlight : kYellow));
    PrintAt(t.pathRow + 11, t.pathCol + 2, RtString(1, kPathStep));
    Tune(t, "L50O5a", nullptr);
    StorePath(t, 0, kPathStep);
}

void PreviousDigitValue(Telephone& t) {
    if (t.digitValue < 1) return;
    STMT(t.digitValue = static_cast<int16_t>(t.digitValue - 1));
    // The cell is blanked before pathCol moves back, so it is the one NextDigitValue stored. The
    // screen column pathCol + 3 after the decrement equals the old pathCol + 2.
    StorePath(t, 0, ' ');
    STMT(t.pathCol = static_cast<int16_t>(t.pathCol - 1));
    PrintAt(t.pathRow + 11, t.pathCol + 3, RtString(1, kShaded));
    Tune(t, "L50O2b", nullptr);
}

void DialDigit(Telephone& t) {
    // A 0 is dialled as 10 pulses and ends its path with ├ instead of ┐.
    const int16_t pulses = t.digitValue == 0 ? int16_t{10} : t.digitValue;
    const char corner = t.digitValue == 0 ? kPathBranch : kPathCorner;
    END_STATEMENT;
    STMT(Colour(6));
    PrintAt(7, 14 + t.dialPos, RtString(1, kShaded));
    STMT(t.dialPos = 0);
    // The block moves right 4 columns per pulse from column 14, with the one 4 columns behind
    // shaded again, so a single block travels. After the loop dialPos is pulled back to the last
    // block. For example, 3 pulses put blocks at 14, 18 and 22 and leave dialPos at 8; the next
    // dial shades column 22 first.
    for (int16_t pulse = 1; pulse <= pulses; ++pulse) {
        Tune(t, "L50O0aP30", "P25");
        if (t.dialPos >= 4) {
            STMT(Colour(6));
            PrintAt(7, 10 + t.dialPos, RtString(1, kShaded));
        }
        STMT(Colour(kYellow));
        PrintAt(7, 14 + t.dialPos, RtString(1, kFullBlock));
        STMT(t.dialPos = static_cast<int16_t>(t.dialPos + 4));
    }
    STMT(t.dialPos = static_cast<int16_t>(t.dialPos - 4));

    STMT(t.digitCount = static_cast<int16_t>(t.digitCount + 1));
    STMT(t.displayCol = static_cast<int16_t>(t.displayCol + t.displayStep));
    // The hyphens before the 3rd and 5th digits give the 12-34-56 form. A step of 2 after display
    // columns 3 and 6 leaves room for the hyphen.
    const RtString separator = t.digitCount == 3 || t.digitCount == 5 ? "-" : "";
    END_STATEMENT;
    STMT(t.displayStep = t.displayCol == 3 || t.displayCol == 6 ? 2 : 1);
    PrintAt(3, 32 + t.displayCol, separator + Trimmed(t.digitValue));

    StorePath(t, 0, corner);
    PrintAt(t.pathRow + 11, t.pathCol + 4, Num_ToText(t.digitValue) + " ");
    STMT(t.dialledNumber += Trimmed(t.digitValue));
    STMT(t.dialledSum = static_cast<int16_t>(t.dialledSum + t.digitValue));

    // The colour is chosen from the cell one row below, where the down stroke goes.
    STMT(Colour(CurrentCell(t, 1) != ' ' ? kHighlight : kYellow));
    PrintAt(t.pathRow + 11, t.pathCol + 2, RtString(1, corner));
    STMT(t.digitValue = 0);
    PrintAt(t.pathRow + 12, t.pathCol + 2, RtString(1, kPathDown));
    StorePath(t, 1, kPathDown);
    PrintAt(t.pathRow + 13, t.pathCol + 2, RtString(1, kPathBranch));
    StorePath(t, 2, kPathBranch);
    // Each digit uses two path rows: its turn and the down stroke.
    STMT(t.pathRow = static_cast<int16_t>(t.pathRow + 2));
}

// ---- Browsing the stored lines during a notice ------------------------------------------------

namespace {

// The selected line's dialling path in this step's colours, the rest of the panel in green.
void DrawSelectedPath(TelephoneLines& l, int16_t selected, int16_t width) {
    for (int row = 1; row <= kPathRows; ++row) {
        for (int column = 1; column <= width; ++column) {
            const char cell = l.PathCell(selected, column, row);
            if (cell == ' ') {
                STMT(Colour(l.browseColour));
                PrintAt(row + 11, column + 2, RtString(1, kShaded));
            } else {
                STMT(Colour(l.browseColour + 5));
                PrintAt(row + 11, column + 2, RtString(1, cell));
            }
        }
    }
    for (int row = 1; row <= kPathRows; ++row) {
        STMT(Colour(2));
        PrintAt(row + 11, width + 3, Chars(55 - width, kShaded));
    }
}

}  // namespace

void Browse(Telephone& t, int direction) {
    TelephoneLines& l = t.lines;
    PrintAt(27, 24, Str_Space(31));
    STMT(Lines_BrowseStep(l, direction));
    // A new random base colour from 0 to 10 is chosen each step; stored marks use that colour + 5.
    STMT(l.browseColour = static_cast<int16_t>(Num_RoundToInt(Num_Rnd() * 10.0)));

    const int16_t selected = l.selectedLine;
    // A line's stored digit sum is the width of its path, so cells are drawn from column 1 to the
    // sum and the rest of the 55 columns are shaded green.
    const int16_t width = l.lineSums.at(static_cast<size_t>(selected));
    END_STATEMENT;
    DrawSelectedPath(l, selected, width);

    const int16_t previous = l.previousSelected;
    END_STATEMENT;
    // The previous line's number goes back to yellow only from the second step on, when there is a
    // previous selection.
    if (l.browseStarted) {
        STMT(Colour(kYellow));
        PrintAt(previous + 12, 61,
                NumberMark() + ShownNumber(l.lineNumbers.at(static_cast<size_t>(previous))));
    }
    STMT(Colour(10));
    PrintAt(selected + 12, 61,
            NumberMark() + ShownNumber(l.lineNumbers.at(static_cast<size_t>(selected))));

    // Before the first step the telephone stands at the target sum's position; afterwards it
    // stands at the previous line's sum.
    if (l.browseStarted) {
        STMT(PutPicture(8 * l.lineSums.at(static_cast<size_t>(previous)) + 11, kTelephoneY,
                        t.pictures.Get("spaz.grh"), kPutOverwrite));
    } else {
        STMT(PutPicture(8 * t.targetSum, kTelephoneY, t.pictures.Get("spaz.grh"), kPutOverwrite));
    }
    STMT(PutPicture(8 * width + 11, kTelephoneY, t.pictures.Get("tel.grh"), kPutOverwrite));
    STMT(l.browseStarted = true);

    STMT(Colour(10));
    PrintAt(27, 3, Say("Numero di telefono di:"));
    STMT(Colour(kYellow));
    STMT(Scr_Print(LineNameText(t, selected), false));
}

}  // namespace phone_detail
