// Printing to and reading from sequential files: the print columns and zones, the fields of
// input files, and the bytes of input and binary files.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>
#include <string>

#include "errors.h"
#include "files.h"
#include "files_os.h"
#include "files_table.h"
#include "shared_words.h"

namespace {

using file_detail::FileEntry;
using file_detail::FindEntry;
using file_detail::IoErrorNumber;
using file_detail::kEndOfFileByte;

constexpr int64_t kZoneWidth = 14;

// Writes all bytes and follows the column; raises and returns false on a failure.
bool WriteBytes(FileEntry& entry, const RtString& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        int64_t written = static_cast<int64_t>(bytes.size() - done);
        if (entry.heldInMemory) {
            entry.held.append(bytes.data() + done, bytes.size() - done);
        } else {
            written =
                File_SystemCalls().Write(entry.handle, bytes.data() + done, bytes.size() - done);
        }
        if (written <= 0) {
            if (!entry.temporaryPath.empty()) entry.outputFailed = true;
            Err_Raise(written < 0 ? IoErrorNumber(static_cast<int>(-written))
                                  : ErrorNumber::PathFileAccessError);
            return false;
        }
        for (size_t i = done; i < done + static_cast<size_t>(written); ++i) {
            const auto byte = static_cast<uint8_t>(bytes[i]);
            if (byte == 13) {
                entry.column = 1;
            } else if (byte != 10) {
                ++entry.column;
            }
        }
        entry.position += written;
        done += static_cast<size_t>(written);
    }
    return true;
}

constexpr int kEnd = -1;     // the end of the file or a Ctrl-Z
constexpr int kFailed = -2;  // a read failure, raised, or a stop: the read is abandoned

// Reads one byte, one call each. A field may be many megabytes long, so a program told to stop
// (a closed window, a signal) leaves the read at once instead of at the end of its statement,
// which parks it.
int ReadByte(FileEntry& entry, bool ctrl_z_ends) {
    if (entry.endOfFile) return kEnd;
    if (Rt_Words().stop.load(std::memory_order_relaxed) != 0) return kFailed;
    uint8_t byte = 0;
    const int64_t done = File_SystemCalls().Read(entry.handle, &byte, 1);
    if (done < 0) {
        Err_Raise(IoErrorNumber(static_cast<int>(-done)));
        return kFailed;
    }
    if (done == 0) {
        entry.endOfFile = true;
        return kEnd;
    }
    ++entry.position;
    if (ctrl_z_ends && byte == kEndOfFileByte) {
        entry.endOfFile = true;
        return kEnd;
    }
    return byte;
}

bool StepBack(FileEntry& entry) {
    const int64_t where = File_SystemCalls().Seek(entry.handle, -1, SEEK_CUR);
    if (where < 0) {
        Err_Raise(IoErrorNumber(static_cast<int>(-where)));
        return false;
    }
    entry.position = where;
    return true;
}

bool IsLineEnd(int byte) {
    return byte == 13 || byte == 10;
}
bool IsBlank(int byte) {
    return byte == ' ' || byte == '\t';
}

// After a CR or LF: the other line-end byte belongs to the same line end.
bool FinishLineEnd(FileEntry& entry, int first) {
    const int next = ReadByte(entry, true);
    if (next == kFailed) return false;
    if (next == kEnd) return true;
    if (IsLineEnd(next) && next != first) return true;
    return StepBack(entry);
}

// A quoted field: the bytes up to the closing quote, then what follows it up to the comma or
// line end, which is not part of it. Returns false when the read was abandoned.
bool ReadQuotedField(FileEntry& entry, RtString& field, int& terminator) {
    int byte = ReadByte(entry, true);
    for (; byte >= 0 && byte != '"'; byte = ReadByte(entry, true)) {
        field.push_back(static_cast<char>(byte));
    }
    if (byte == kFailed) return false;
    if (byte == '"') {
        do {
            byte = ReadByte(entry, true);
        } while (byte >= 0 && byte != ',' && !IsLineEnd(byte));
        if (byte == kFailed) return false;
    }
    terminator = byte;
    return true;
}

// An unquoted field from its first byte up to the comma or line end, without its trailing
// blanks. Returns false when the read was abandoned.
bool ReadPlainField(FileEntry& entry, int byte, RtString& field, int& terminator) {
    while (byte >= 0 && byte != ',' && !IsLineEnd(byte)) {
        field.push_back(static_cast<char>(byte));
        byte = ReadByte(entry, true);
    }
    if (byte == kFailed) return false;
    terminator = byte;
    while (!field.empty() && IsBlank(static_cast<uint8_t>(field.back()))) field.pop_back();
    return true;
}

// `count` bytes of an input file, which ends at a Ctrl-Z; the end before them is error 62.
RtString ReadInputChars(FileEntry& entry, int64_t count) {
    RtString bytes;
    for (int64_t i = 0; i < count; ++i) {
        const int byte = ReadByte(entry, true);
        if (byte == kFailed) return {};
        if (byte == kEnd) {
            Err_Raise(ErrorNumber::InputPastEndOfFile);
            return {};
        }
        bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}

// As many of `count` bytes as a binary file still holds, read in pieces so that a huge count
// costs nothing beyond the file's end.
RtString ReadBinaryChars(FileEntry& entry, int64_t count) {
    RtString bytes;
    constexpr int64_t kPiece = 65536;
    while (static_cast<int64_t>(bytes.size()) < count) {
        const int64_t want = std::min(kPiece, count - static_cast<int64_t>(bytes.size()));
        const size_t old_size = bytes.size();
        bytes.resize(old_size + static_cast<size_t>(want));
        const int64_t done = File_SystemCalls().Read(entry.handle, bytes.data() + old_size,
                                                     static_cast<size_t>(want));
        if (done < 0) {
            Err_Raise(IoErrorNumber(static_cast<int>(-done)));
            return {};
        }
        bytes.resize(old_size + static_cast<size_t>(done));
        entry.position += done;
        if (done == 0) break;
    }
    return bytes;
}

}  // namespace

void File_Print(int32_t number, const RtString& text, FilePrintFlags flags) {
    if (Err_IsPending()) return;
    FileEntry* entry = FindEntry(number);
    if (entry == nullptr) {
        Err_Raise(ErrorNumber::BadFileNameOrNumber);
        return;
    }
    if (entry->mode != FileMode::Output) {
        Err_Raise(ErrorNumber::BadFileMode);
        return;
    }
    if (!entry->writable) {
        Err_Raise(ErrorNumber::PathFileAccessError);
        return;
    }
    // The failure that made the output incomplete has been raised already.
    if (entry->outputFailed) return;
    if (!text.empty() && !WriteBytes(*entry, text)) return;
    if (flags.blank && !WriteBytes(*entry, " ")) return;
    if (flags.zone) {
        const int64_t after_blank = entry->column + 1;
        const int64_t into_zone = (after_blank - 1) % kZoneWidth;
        const int64_t pad = into_zone > 0 ? kZoneWidth - into_zone : 0;
        if (!WriteBytes(*entry, RtString(static_cast<size_t>(1 + pad), ' '))) return;
    }
    if (flags.lineEnd && !WriteBytes(*entry, "\r\n")) return;
}

void File_InputField(int32_t number, RtString& variable) {
    if (Err_IsPending()) return;
    FileEntry* entry = FindEntry(number);
    if (entry == nullptr) {
        Err_Raise(ErrorNumber::BadFileNameOrNumber);
        return;
    }
    if (entry->mode != FileMode::Input) {
        Err_Raise(ErrorNumber::BadFileMode);
        return;
    }
    if (!entry->readable) {
        Err_Raise(ErrorNumber::PathFileAccessError);
        return;
    }

    int byte = ReadByte(*entry, true);
    while (IsBlank(byte)) byte = ReadByte(*entry, true);
    if (byte == kFailed) return;
    if (byte == kEnd) {
        variable.clear();
        Err_Raise(ErrorNumber::InputPastEndOfFile);
        return;
    }

    RtString field;
    int terminator = kEnd;  // the comma or line-end byte that ended the field, or kEnd
    const bool read = byte == '"' ? ReadQuotedField(*entry, field, terminator)
                                  : ReadPlainField(*entry, byte, field, terminator);
    if (!read) return;
    if (IsLineEnd(terminator) && !FinishLineEnd(*entry, terminator)) return;
    variable = field;
}

RtString File_ReadChars(int64_t count, int32_t number) {
    if (Err_IsPending()) return {};
    FileEntry* entry = FindEntry(number);
    if (entry == nullptr) {
        Err_Raise(ErrorNumber::BadFileNameOrNumber);
        return {};
    }
    if (entry->mode != FileMode::Input && entry->mode != FileMode::Binary) {
        Err_Raise(ErrorNumber::InputPastEndOfFile);
        return {};
    }
    if (!entry->readable) {
        Err_Raise(ErrorNumber::PathFileAccessError);
        return {};
    }
    if (count < 0) {
        Err_Raise(ErrorNumber::IllegalFunctionCall);
        return {};
    }
    return entry->mode == FileMode::Input ? ReadInputChars(*entry, count)
                                          : ReadBinaryChars(*entry, count);
}
