/*
 * Tests the buffered Stream layer over two devices: a recording device that keeps one file in
 * memory and logs each read, write and seek, and the host's file device in a scratch folder. The
 * log lets cases check, call by call, when bytes gather in the 4096-byte buffer, when they go
 * straight through, and where the device must be seeked so that mixed reads and writes keep the
 * stream's position. Further cases cover caller-supplied buffers, device failures, size and name
 * limits, the fixed count of open slots, preloading, line and scan parsing, and directory
 * enumeration.
 */
#include "data/stream.h"

#include "data/printer.h"
#include "tests/support/console.h"
#include "tests/support/failingwrites.h"
#include "tests/support/scratch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A file in memory that logs every device call, so that buffering can be checked call by call.
struct RecordedFile {
    std::string m_Contents;
    int m_Position = 0;
    bool m_Fail = false;
    // Only Read, Write and Seek add entries, each with its count or offset; open, create and close
    // leave no trace.
    std::vector<std::string> m_Calls;
};

// One file is shared by every device function and every test. Each test and each table case resets
// it by assigning a fresh RecordedFile, so no leftover m_Fail or log spills into the next.
RecordedFile& Recorded() {
    static RecordedFile file;
    return file;
}

// Keeps the contents a test stored beforehand and rewinds; the handle is always 1, as the device
// holds one file.
uintptr_t RecordingOpen(const char*, bool) {
    Recorded().m_Position = 0;
    return 1;
}

uintptr_t RecordingCreate(const char*) {
    Recorded().m_Contents.clear();
    Recorded().m_Position = 0;
    return 1;
}

int RecordingRead(uintptr_t, void* buffer, int count) {
    RecordedFile& file = Recorded();
    file.m_Calls.push_back("Read " + std::to_string(count));
    if (file.m_Fail) {
        return -1;
    }
    // Clamps to the bytes left. A position past the end, which a seek can reach, makes the
    // difference negative, and max turns that into a 0-byte read.
    int got = std::max(0, std::min(count, (int)file.m_Contents.size() - file.m_Position));
    memcpy(buffer, file.m_Contents.data() + file.m_Position, got);
    file.m_Position += got;
    return got;
}

int RecordingWrite(uintptr_t, const void* buffer, int count) {
    RecordedFile& file = Recorded();
    file.m_Calls.push_back("Write " + std::to_string(count));
    if (file.m_Fail) {
        return -1;
    }
    // A write past the end grows the string first, with zero bytes filling any gap a seek beyond
    // the end left, so replace never runs off it.
    if (file.m_Position + count > (int)file.m_Contents.size()) {
        file.m_Contents.resize(file.m_Position + count);
    }
    file.m_Contents.replace(file.m_Position, count, (const char*)buffer, count);
    file.m_Position += count;
    return count;
}

int RecordingSeek(uintptr_t, int position, int whence) {
    RecordedFile& file = Recorded();
    file.m_Calls.push_back("Seek " + std::to_string(position) + " from " + std::to_string(whence));
    // whence 0 is the start, 1 the current position and any other value the end; the new position
    // is not checked against the contents.
    int base = whence == 0 ? 0 : whence == 1 ? file.m_Position : (int)file.m_Contents.size();
    file.m_Position = base + position;
    return file.m_Position;
}

int RecordingClose(uintptr_t) { return 0; }

const StreamDevice RecordingDevice = {
    RecordingOpen, RecordingCreate, RecordingRead, RecordingWrite, RecordingSeek,
    RecordingClose, nullptr,        nullptr,       nullptr,        nullptr,
    nullptr,
};

typedef std::vector<std::string> Calls;

class StreamTest : public ::testing::Test {
protected:
    void SetUp() override { Recorded() = RecordedFile(); }

    // The contents are set before opening because RecordingOpen keeps them; false opens the stream
    // for writing as well.
    Stream* OpenRecorded(const std::string& contents) {
        Recorded().m_Contents = contents;
        return StreamOpenOnDevice("recorded", &RecordingDevice, false);
    }

    std::string ReadString(Stream* stream, int count) {
        std::string text(count, '\0');
        int got = StreamRead(stream, &text[0], count);
        text.resize(std::max(got, 0));
        return text;
    }

    void Write(Stream* stream, const std::string& text) {
        EXPECT_EQ((int)text.size(), StreamWrite(stream, text.data(), (int)text.size()));
    }
};

// Writes under a buffer's worth wait for the flush, so 4095 makes no call, while 4096 goes out at
// once. 4095 then 2 fill the buffer to 4096, which is written, and leave 1 pending. 10 then 5000
// write out the pending 10 first, which keeps the bytes in order, and then send the 5000 straight
// through. StreamTell counts pending bytes too.
TEST_F(StreamTest, SmallWritesGatherInTheBufferLargeOnesGoStraightThrough) {
    struct Case {
        std::vector<int> m_Writes;
        Calls m_AfterWrites;
        int m_Buffered;
        Calls m_AfterFlush;
    };
    const Case cases[] = {
        {{4095}, {}, 4095, {"Write 4095"}},
        {{4096}, {"Write 4096"}, 0, {"Write 4096"}},
        {{4095, 2}, {"Write 4096"}, 1, {"Write 4096", "Write 1"}},
        {{10, 5000}, {"Write 10", "Write 5000"}, 0, {"Write 10", "Write 5000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.m_Writes));
        Recorded() = RecordedFile();
        Stream* stream = StreamCreateOnDevice("recorded", &RecordingDevice);
        ASSERT_NE(nullptr, stream);
        int total = 0;
        for (int count : c.m_Writes) {
            Write(stream, std::string(count, 'x'));
            total += count;
        }
        EXPECT_EQ(c.m_AfterWrites, Recorded().m_Calls);
        EXPECT_EQ(c.m_Buffered, (int)stream->m_Cursor);
        EXPECT_EQ(total, StreamTell(stream));
        StreamFlush(stream);
        EXPECT_EQ(c.m_AfterFlush, Recorded().m_Calls);
        EXPECT_EQ(std::string(total, 'x'), Recorded().m_Contents);
        StreamClose(stream);
    }
}

TEST_F(StreamTest, MixedReadAndWriteKeepTheStreamPosition) {
    struct Case {
        const char* m_Name;
        std::function<void(Stream*)> m_Run;
        Calls m_Calls;
        std::string m_Contents;
    };
    // From "0123456789": reading 3 pulls all 10 into the buffer and leaves the device at 10, so a
    // write must first seek back to 3. Reading all 10 leaves device and stream both at 10, so no
    // seek is needed. Pending writes go out before a read refills the buffer, so the read starts
    // at 2. A seek writes out pending bytes before moving.
    const Case cases[] = {
        {"write after read-ahead seeks back",
         [&](Stream* s) {
             EXPECT_EQ("012", ReadString(s, 3));
             Write(s, "ab");
         },
         {"Read 4096", "Seek 3 from 0", "Write 2"},
         "012ab56789"},
        {"write after used-up read-ahead makes no seek",
         [&](Stream* s) {
             EXPECT_EQ("0123456789", ReadString(s, 10));
             EXPECT_EQ(10, StreamTell(s));
             Write(s, "x");
         },
         {"Read 4096", "Write 1"},
         "0123456789x"},
        {"read after writes flushes them first",
         [&](Stream* s) {
             Write(s, "ab");
             EXPECT_EQ("23", ReadString(s, 2));
         },
         {"Write 2", "Read 4096"},
         "ab23456789"},
        {"seek writes out pending bytes",
         [&](Stream* s) {
             Write(s, "ab");
             EXPECT_EQ(7, StreamSeek(s, 7));
             Write(s, "c");
         },
         {"Write 2", "Seek 7 from 0", "Write 1"},
         "ab23456c89"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        Recorded() = RecordedFile();
        Stream* stream = OpenRecorded("0123456789");
        ASSERT_NE(nullptr, stream);
        c.m_Run(stream);
        StreamClose(stream);
        EXPECT_EQ(c.m_Calls, Recorded().m_Calls);
        EXPECT_EQ(c.m_Contents, Recorded().m_Contents);
    }
}

TEST_F(StreamTest, ReadsOfABufferOrMoreBypassTheBuffer) {
    std::string contents(10000, 0);
    for (size_t i = 0; i < contents.size(); ++i) {
        contents[i] = (char)(i * 7);
    }
    Stream* stream = OpenRecorded(contents);
    // The read of 10 pulls 4096 and leaves 4086 buffered. The read of 9000 takes those and reads
    // the other 4914 directly, and the read of 5000 goes straight to the device though only 990
    // remain. The last read and StreamGetc each try a fresh 4096 and find the end.
    EXPECT_EQ(contents.substr(0, 10), ReadString(stream, 10));
    EXPECT_EQ(10, StreamTell(stream));
    EXPECT_EQ(contents.substr(10, 9000), ReadString(stream, 9000));
    EXPECT_EQ(9010, StreamTell(stream));
    EXPECT_EQ(contents.substr(9010), ReadString(stream, 5000));
    EXPECT_EQ("", ReadString(stream, 1));
    EXPECT_EQ(-1, StreamGetc(stream));
    EXPECT_EQ(10000, StreamTell(stream));
    StreamClose(stream);
    EXPECT_EQ(Calls({"Read 4096", "Read 4914", "Read 5000", "Read 4096", "Read 4096"}),
              Recorded().m_Calls);
}

// A caller's buffer moves as many bytes in one device call as it holds; what the old buffer
// held is settled before it changes, in either direction.
TEST_F(StreamTest, ACallersBufferSetsTheSizeOfEachDeviceCall) {
    std::string contents(20000, 0);
    for (size_t i = 0; i < contents.size(); ++i) {
        contents[i] = (char)(i * 13);
    }
    std::vector<unsigned char> buffer(6000);
    Stream* stream = OpenRecorded(contents);
    // Changing the buffer undoes the 4096 read-ahead with "Seek 10 from 0". With 6000 bytes each
    // refill reads 6000: the first covers 10..6010 and serves the 1000 getc calls and 5000 of the
    // next read, and a second refill supplies the last 500. Going back to the own buffer seeks the
    // device to 6510 before reading 4096.
    EXPECT_EQ(contents.substr(0, 10), ReadString(stream, 10));
    ASSERT_EQ(0, StreamSetBuffer(stream, buffer.data(), (int)buffer.size()));
    std::string read;
    for (int i = 0; i < 1000; ++i) {
        read += (char)StreamGetc(stream);
    }
    EXPECT_EQ(contents.substr(10, 1000), read);
    EXPECT_EQ(contents.substr(1010, 5500), ReadString(stream, 5500));
    EXPECT_EQ(6510, StreamTell(stream));
    ASSERT_EQ(0, StreamSetBuffer(stream, nullptr, 0));
    EXPECT_EQ(contents.substr(6510, 10), ReadString(stream, 10));
    StreamClose(stream);
    EXPECT_EQ(Calls({"Read 4096", "Seek 10 from 0", "Read 6000", "Read 6000", "Seek 6510 from 0",
                     "Read 4096"}),
              Recorded().m_Calls);

    Recorded() = RecordedFile();
    stream = StreamCreateOnDevice("recorded", &RecordingDevice);
    ASSERT_EQ(0, StreamSetBuffer(stream, buffer.data(), (int)buffer.size()));
    // The third 2500-byte write fills the 6000-byte buffer and sends "Write 6000", leaving 1500,
    // which the switch back to the own buffer writes out; "z" then waits until the close.
    for (int i = 0; i < 3; ++i) {
        Write(stream, std::string(2500, char('a' + i)));
    }
    ASSERT_EQ(0, StreamSetBuffer(stream, nullptr, 0));
    Write(stream, "z");
    StreamClose(stream);
    EXPECT_EQ(Calls({"Write 6000", "Write 1500", "Write 1"}), Recorded().m_Calls);
    EXPECT_EQ(std::string(2500, 'a') + std::string(2500, 'b') + std::string(2500, 'c') + "z",
              Recorded().m_Contents);
}

TEST_F(StreamTest, ACallersBufferIsRefusedWhereItCannotServe) {
    ScratchDir scratch;
    std::string path = scratch.Path("whole.bin");
    ASSERT_TRUE(WriteWholeFile(path, "0123456789"));
    std::vector<unsigned char> buffer(Stream::BufferSize);
    Stream* preloaded = StreamPreload(StreamOpen(path.c_str()));
    ASSERT_NE(nullptr, preloaded);
    // A preloaded stream holds its whole data in memory, so a caller's buffer is refused and
    // reading goes on as before.
    EXPECT_EQ(-1, StreamSetBuffer(preloaded, buffer.data(), (int)buffer.size()));
    EXPECT_EQ("0123456789", ReadString(preloaded, 20));
    StreamClose(preloaded);

    Stream* stream = OpenRecorded("0123456789");
    // A buffer smaller than Stream::BufferSize is refused too, and the stream keeps reading
    // through its own buffer.
    EXPECT_EQ(-1, StreamSetBuffer(stream, buffer.data(), Stream::BufferSize - 1));
    EXPECT_EQ("0123456789", ReadString(stream, 20));
    StreamClose(stream);
    EXPECT_EQ(Calls({"Read 4096"}), Recorded().m_Calls);

    // A caller told -1 may free its buffer at once: the slot's own must still be in use, so a
    // write of its size goes straight through instead of into the refused buffer.
    std::vector<unsigned char> larger(6000);
    Recorded() = RecordedFile();
    stream = StreamCreateOnDevice("recorded", &RecordingDevice);
    Write(stream, "pending");
    // With the device failing, the 7 pending bytes cannot be written, so the change is refused;
    // the logged "Write 7" is that failed attempt, and no second attempt follows.
    Recorded().m_Fail = true;
    EXPECT_EQ(-1, StreamSetBuffer(stream, larger.data(), (int)larger.size()));
    Recorded().m_Fail = false;
    Write(stream, std::string(Stream::BufferSize, 'x'));
    EXPECT_EQ(Calls({"Write 7", "Write 4096"}), Recorded().m_Calls);
    StreamClose(stream);
}

// After a device failure, both m_Cursor and m_Fill are 0, so the close after the device recovers
// has nothing left to write.
TEST_F(StreamTest, DeviceFailuresGiveMinusOneAndEmptyTheBuffer) {
    Stream* stream = StreamCreateOnDevice("recorded", &RecordingDevice);
    Write(stream, "pending");
    Recorded().m_Fail = true;
    EXPECT_EQ(-1, StreamFlush(stream));
    EXPECT_EQ(-1, StreamRead(stream, nullptr, 4));
    EXPECT_EQ(-1, StreamWrite(stream, std::string(4096, 'x').data(), 4096));
    EXPECT_EQ(0u, stream->m_Cursor);
    EXPECT_EQ(0u, stream->m_Fill);
    Recorded().m_Fail = false;
    StreamClose(stream);
}

TEST_F(StreamTest, ShortWritesAreFailuresUpToTheClose) {
    struct Case {
        const char* m_Label;
        int m_Allowed;
        FailingWrites::Mode m_Mode;
        int m_Piece;
        int m_LastWrite;
        int m_Closed;
    };
    // With pieces of 1000, the first 4096 bytes go out in one call within the 7000 allowed, and
    // the last 3904 stay buffered until the close. So only StreamClose can report the failure, and
    // the last StreamWrite still returns 1000. A single 8000-byte write past the limit fails at
    // once, and the close reports -1 too.
    const Case cases[] = {
        {"all taken", 1 << 20, FailingWrites::Short, 8000, 8000, 0},
        {"one large write taken short", 5000, FailingWrites::Short, 8000, -1, -1},
        {"final flush taken short", 7000, FailingWrites::Short, 1000, 1000, -1},
        {"final flush refused", 7000, FailingWrites::Refuse, 1000, 1000, -1},
    };
    const std::string text(8000, 'w');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Label);
        ScratchDir scratch;
        std::string path = scratch.Path("log.txt");
        FailingWrites failing(c.m_Allowed, c.m_Mode);
        Stream* stream = StreamCreate(path.c_str());
        ASSERT_NE(nullptr, stream);
        int wrote = 0;
        for (int done = 0; done < (int)text.size(); done += c.m_Piece) {
            wrote = StreamWrite(stream, text.data() + done, c.m_Piece);
        }
        EXPECT_EQ(c.m_LastWrite, wrote);
        EXPECT_EQ(c.m_Closed, StreamClose(stream));
    }
}

// Sparse files on the host's disk: sizes near 2 GB cost no space.
bool MakeFileOfSize(const std::string& path, int64_t size) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = size;
    // Moving the pointer and calling SetEndOfFile gives the file its size without writing data;
    // made is false if any step fails.
    bool made = file != INVALID_HANDLE_VALUE && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) &&
                SetEndOfFile(file);
    CloseHandle(file);
    return made;
}

TEST_F(StreamTest, FilesPastWhatPositionsAddressAreRefused) {
    ScratchDir scratch;
    ConsoleCapture console;
    std::string huge = scratch.Path("huge.bin");
    // One byte past Stream::MaxFileSize is refused in both modes, with a message each time.
    ASSERT_TRUE(MakeFileOfSize(huge, int64_t(Stream::MaxFileSize) + 1));
    for (bool readOnly : {true, false}) {
        EXPECT_EQ(nullptr, StreamOpen(huge.c_str(), readOnly));
        EXPECT_EQ("Error: File too large: " + huge + "\n", console.Take());
    }

    std::string full = scratch.Path("full.bin");
    // One byte under the limit: the first write fits and reaches Stream::MaxFileSize exactly, and
    // the second would pass it and is refused, leaving the position at the limit. The close still
    // returns -1, yet the reopen shows the first byte was kept, and a file of exactly the limit
    // opens.
    ASSERT_TRUE(MakeFileOfSize(full, Stream::MaxFileSize - 1));
    Stream* stream = StreamOpen(full.c_str(), false);
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(Stream::MaxFileSize - 1, StreamSize(stream));
    EXPECT_EQ(Stream::MaxFileSize - 1, StreamSeekFrom(stream, 0, 2));
    EXPECT_EQ(1, StreamWrite(stream, "x", 1));
    EXPECT_EQ(-1, StreamWrite(stream, "y", 1));
    EXPECT_EQ("Error: File too large: " + full + "\n", console.Take());
    EXPECT_EQ(Stream::MaxFileSize, StreamTell(stream));
    EXPECT_EQ(-1, StreamClose(stream));
    stream = StreamOpen(full.c_str());
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(Stream::MaxFileSize, StreamSize(stream));
    StreamClose(stream);
    DeleteFileA(huge.c_str());
    DeleteFileA(full.c_str());
}

TEST_F(StreamTest, MixedAccessOnAFile) {
    ScratchDir scratch;
    std::string path = scratch.Path("digits.txt");
    ASSERT_TRUE(WriteWholeFile(path, "0123456789"));
    Stream* stream = StreamOpen(path.c_str(), false);
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ("012", ReadString(stream, 3));
    Write(stream, "ab");
    StreamClose(stream);
    EXPECT_EQ("012ab56789", ReadWholeFile(path));

    struct Case {
        int m_Offset;
        int m_Whence;
        int m_Position;
        int m_Next;
    };
    // On "012ab56789" after reading 3: offset 4 from the start lands on 'b', 2 from the current 3
    // on '5', and -1 from the end on '9'. Offset 10 lands at the end, where StreamGetc gives -1.
    // Whence 3 and a negative result are refused with -1.
    const Case cases[] = {
        {4, 0, 4, 'b'}, {2, 1, 5, '5'}, {-1, 2, 9, '9'}, {10, 0, 10, -1}, {0, 3, -1, 'a'},
        {-5, 0, -1, 'a'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Whence);
        stream = StreamOpen(path.c_str(), true);
        ASSERT_NE(nullptr, stream);
        EXPECT_EQ("012", ReadString(stream, 3));
        EXPECT_EQ(10, StreamSize(stream));
        EXPECT_EQ(c.m_Position, StreamSeekFrom(stream, c.m_Offset, c.m_Whence));
        // A refused seek leaves the stream where it was.
        EXPECT_EQ(c.m_Position < 0 ? 3 : c.m_Position, StreamTell(stream));
        EXPECT_EQ(c.m_Next, StreamGetc(stream));
        StreamClose(stream);
    }
}

TEST_F(StreamTest, SizeCountsWritesStillInTheBuffer) {
    ScratchDir scratch;
    std::string path = scratch.Path("grow.bin");
    Stream* stream = StreamCreate(path.c_str());
    ASSERT_NE(nullptr, stream);
    Write(stream, "abcde");
    EXPECT_EQ(5, StreamSize(stream));
    Write(stream, "fg");
    EXPECT_EQ(7, StreamSize(stream));
    StreamClose(stream);
    EXPECT_EQ("abcdefg", ReadWholeFile(path));
}

TEST_F(StreamTest, GetsStoresEveryByteAndSplitsLongLines) {
    struct Case {
        std::string m_Contents;
        int m_Size;
        std::vector<std::string> m_Pieces;
    };
    // A size of n stores at most n - 1 bytes and a terminator, so size 1 stores nothing and
    // returns 0 without moving on. 0xFF is an ordinary byte, and a newline ends a piece and is
    // kept.
    const Case cases[] = {
        {"abc", 1, {"", ""}},
        {"ab\xFF" "c\n", 4, {"ab\xFF", "c\n", ""}},
        {"line\n\nlast", 80, {"line\n", "\n", "last", ""}},
        {std::string("a\0b\n", 4), 80, {std::string("a\0b\n", 4), ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Contents);
        Stream* stream = OpenRecorded(c.m_Contents);
        for (const std::string& piece : c.m_Pieces) {
            char line[80];
            memset(line, '?', sizeof(line));
            // The return value, not the terminator, gives the length, since a piece may hold a
            // NUL; the '?' fill shows whether the terminator was written right after the piece.
            EXPECT_EQ((int)piece.size(), StreamGets(line, c.m_Size, stream));
            EXPECT_EQ(piece, std::string(line, piece.size()));
            EXPECT_EQ(0, line[piece.size()]);
        }
        StreamClose(stream);
    }

    Stream* stream = OpenRecorded("\xFF");
    EXPECT_EQ(255, StreamGetc(stream));
    EXPECT_EQ(-1, StreamGetc(stream));
    StreamClose(stream);
}

TEST_F(StreamTest, PutcAndPrintfWriteThroughTheBuffer) {
    Stream* stream = StreamCreateOnDevice("recorded", &RecordingDevice);
    // Putc stores and returns only the low byte of 0x1FF; a formatted result of 600 bytes is cut
    // to 511, and that count is returned.
    EXPECT_EQ(0xFF, StreamPutc(stream, 0x1FF));
    EXPECT_EQ(5, StreamPrintf(stream, "%d-%s", 12, "ab"));
    EXPECT_EQ(511, StreamPrintf(stream, "%s", std::string(600, 'p').c_str()));
    StreamClose(stream);
    EXPECT_EQ("\xFF" "12-ab" + std::string(511, 'p'), Recorded().m_Contents);
}

TEST_F(StreamTest, ScanSkipsBlankSpaceAndParsesOneLine) {
    struct Case {
        std::string m_Contents;
        const char* m_Format;
        int m_Result;
        int m_First;
        int m_Second;
        std::string m_Output;
    };
    // Blank space, newlines included, is skipped before one line is parsed, and "7 x" matches one
    // value, leaving the second at 0. A line that matches nothing prints the format and the line.
    // A last line with no newline, as "  9", and input of only blank lines give 0 with no message.
    const Case cases[] = {
        {" \t\r\n12 34\n56", "%d %d", 2, 12, 34, ""},
        {"7 x\n", "%d %d", 1, 7, 0, ""},
        {"abc\n", "%d", 0, 0, 0, "Error: scan of '%d' == 'abc\n' failed\n"},
        {"  9", "%d", 0, 0, 0, ""},
        {"\n\n", "%d", 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Contents);
        ConsoleCapture console;
        Stream* stream = OpenRecorded(c.m_Contents);
        int first = 0;
        int second = 0;
        EXPECT_EQ(c.m_Result, StreamScan(stream, c.m_Format, &first, &second));
        EXPECT_EQ(c.m_First, first);
        EXPECT_EQ(c.m_Second, second);
        EXPECT_EQ(c.m_Output, console.Take());
        StreamClose(stream);
    }
}

TEST_F(StreamTest, NamesOverTheSlotSizeAreRefused) {
    ConsoleCapture console;
    // A name of exactly Stream::MaxName characters is kept whole; one more is refused by a device
    // open and by a file create alike, each printing the message.
    std::string longest(Stream::MaxName, 'n');
    Stream* stream = StreamOpenOnDevice(longest.c_str(), &RecordingDevice, true);
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(longest, stream->m_Name);
    StreamClose(stream);

    std::string tooLong = longest + "x";
    EXPECT_EQ(nullptr, StreamOpenOnDevice(tooLong.c_str(), &RecordingDevice, true));
    EXPECT_EQ(nullptr, StreamCreate(tooLong.c_str()));
    std::string refusal = "Error: File name too long: " + tooLong + "\n";
    EXPECT_EQ(refusal + refusal, console.Take());
}

TEST_F(StreamTest, ThirteenthOpenListsTheOpenFilesAndFails) {
    ScratchDir scratch;
    std::string kept = scratch.Path("kept.txt");
    ASSERT_TRUE(WriteWholeFile(kept, "precious"));
    std::vector<Stream*> open;
    for (int i = 0; i < Stream::MaxStreams; ++i) {
        Stream* stream = StreamCreate(scratch.Path("f" + std::to_string(i)).c_str());
        ASSERT_NE(nullptr, stream);
        open.push_back(stream);
    }

    ConsoleCapture console;
    EXPECT_EQ(nullptr, StreamOpen(kept.c_str()));
    // The failed open lists each slot with its index, its handle in hex and its name, then the
    // error line.
    std::string expected = "Max files open at once: 12\n";
    for (int i = 0; i < Stream::MaxStreams; ++i) {
        char line[300];
        snprintf(line, sizeof(line), "%d. HANDLE=%x NAME=%s\n", i, (unsigned)open[i]->m_Handle,
                 scratch.Path("f" + std::to_string(i)).c_str());
        expected += line;
    }
    expected += "Error: Out of file handles.\n";
    EXPECT_EQ(expected, console.Take());

    // With no slot free the create must not reach the file: no truncation, no handle left.
    EXPECT_EQ(nullptr, StreamCreate(kept.c_str()));
    EXPECT_EQ(nullptr, StreamOpenOnDevice("recorded", &RecordingDevice, true));
    EXPECT_EQ(Calls(), Recorded().m_Calls);
    for (Stream* stream : open) {
        StreamClose(stream);
    }
    // The create refused while no slot was free left the file whole, and once slots are free again
    // the create succeeds.
    EXPECT_EQ("precious", ReadWholeFile(kept));
    Stream* reopened = StreamCreate(kept.c_str());
    EXPECT_NE(nullptr, reopened);
    StreamClose(reopened);
}

TEST_F(StreamTest, ListOpenFilesNamesEverySlotInUse) {
    Stream* stream = StreamOpenOnDevice("listed", &RecordingDevice, true);
    ConsoleCapture console;
    ListOpenFiles();
    std::string output = console.Take();
    StreamClose(stream);
    // The listing starts with the header, and the recording device's handle 1 shows in the line
    // for "listed".
    EXPECT_EQ(0, output.find("Max files open at once: "));
    EXPECT_NE(std::string::npos, output.find(". HANDLE=1 NAME=listed\n"));
}

TEST_F(StreamTest, PreloadHoldsTheWholeFileAndFreesItsSlot) {
    ScratchDir scratch;
    // Sizes from 0 to 13300 in steps of 700 take in the empty file, sizes under one buffer and
    // several buffers' worth. Asking for one byte past the end returns exactly the contents.
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        std::string contents(i * 700, 0);
        for (size_t k = 0; k < contents.size(); ++k) {
            contents[k] = (char)(k * 31 + i);
        }
        std::string path = scratch.Path("p" + std::to_string(i) + ".bin");
        ASSERT_TRUE(WriteWholeFile(path, contents));
        Stream* preloaded = StreamPreload(StreamOpen(path.c_str()));
        ASSERT_NE(nullptr, preloaded);
        EXPECT_EQ("PreLoaded " + path, preloaded->m_Name);
        EXPECT_EQ((int)contents.size(), StreamSize(preloaded));
        EXPECT_EQ(contents, ReadString(preloaded, (int)contents.size() + 1));
        StreamClose(preloaded);
    }
    EXPECT_EQ(nullptr, StreamPreload(nullptr));
}

TEST_F(StreamTest, PreloadCutsItsNameToTheSlotSize) {
    ScratchDir scratch;
    // leaf makes the path exactly Stream::MaxName long, so the name with "PreLoaded " before it
    // must be cut to that length.
    int leaf = Stream::MaxName - (int)scratch.Path("").size();
    ASSERT_GT(leaf, 0);
    std::string path = scratch.Path(std::string(leaf, 'q'));
    ASSERT_EQ(Stream::MaxName, (int)path.size());
    ASSERT_TRUE(WriteWholeFile(path, "q"));
    Stream* preloaded = StreamPreload(StreamOpen(path.c_str()));
    ASSERT_NE(nullptr, preloaded);
    EXPECT_EQ(("PreLoaded " + path).substr(0, Stream::MaxName), preloaded->m_Name);
    StreamClose(preloaded);
}

TEST_F(StreamTest, PreloadedStreamStaysWholeAfterItsDataIsUsedUp) {
    Stream* preloaded = StreamPreload(OpenRecorded("0123456789"));
    ASSERT_NE(nullptr, preloaded);
    EXPECT_EQ("0123", ReadString(preloaded, 4));
    EXPECT_EQ("456789", ReadString(preloaded, 10));
    EXPECT_EQ("", ReadString(preloaded, 5));
    EXPECT_EQ(-1, StreamGetc(preloaded));
    EXPECT_EQ(10, StreamTell(preloaded));

    struct Case {
        int m_Offset;
        int m_Whence;
        int m_Position;
        std::string m_Rest;
    };
    // Seeks are clamped to 0..10: 100 from the start gives 10, -5 from the start gives 0, -2 from
    // the end gives 8, and -20 from the end gives 0.
    const Case cases[] = {{3, 0, 3, "3456789"}, {100, 0, 10, ""}, {-5, 0, 0, "0123456789"},
                          {-2, 2, 8, "89"},     {-20, 2, 0, "0123456789"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Offset);
        EXPECT_EQ(c.m_Position, StreamSeekFrom(preloaded, c.m_Offset, c.m_Whence));
        EXPECT_EQ(c.m_Position, StreamTell(preloaded));
        EXPECT_EQ(c.m_Rest, ReadString(preloaded, 20));
    }

    // Writes and putc are refused, flush has nothing to do, and gets returns all 10 bytes, which
    // hold no newline. The call log holds only what the preload asked of the device, so none of
    // these later calls reaches it.
    EXPECT_EQ(-1, StreamWrite(preloaded, "x", 1));
    EXPECT_EQ(-1, StreamPutc(preloaded, 'x'));
    EXPECT_EQ(0, StreamFlush(preloaded));
    EXPECT_EQ(0, StreamSeek(preloaded, 0));
    char line[20];
    EXPECT_EQ(10, StreamGets(line, sizeof(line), preloaded));
    EXPECT_EQ(10, StreamSize(preloaded));
    EXPECT_EQ(Calls({"Seek 0 from 1", "Seek 0 from 2", "Seek 0 from 0", "Read 4096"}),
              Recorded().m_Calls);
    StreamClose(preloaded);
}

void CollectEntry(const char* name, bool isDirectory, uintptr_t user) {
    ((std::vector<std::pair<std::string, bool>>*)user)->emplace_back(name, isDirectory);
}

TEST_F(StreamTest, FileEnumerateCountsEveryEntry) {
    ScratchDir scratch;
    ASSERT_TRUE(WriteWholeFile(scratch.Path("a.txt"), "a"));
    ASSERT_TRUE(CreateDirectoryA(scratch.Path("sub").c_str(), nullptr));

    std::vector<std::pair<std::string, bool>> entries;
    // The count includes "." and "..", so two entries in the folder give 4; sorting makes the
    // listing order irrelevant.
    EXPECT_EQ(4, Win32FileDevice.EnumerateDir(scratch.Root().c_str(), CollectEntry,
                                              (uintptr_t)&entries));
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{
                  {".", true}, {"..", true}, {"a.txt", false}, {"sub", true}}),
              entries);
    // With no callback FileEnumerate still counts, and a missing folder gives 0.
    EXPECT_EQ(4, FileEnumerate(scratch.Root().c_str(), nullptr, 0));
    EXPECT_EQ(0, FileEnumerate(scratch.Path("missing").c_str(), nullptr, 0));

    ConsoleCapture console;
    std::string tooLong(254, 'd');
    EXPECT_EQ(0, FileEnumerate(tooLong.c_str(), nullptr, 0));
    EXPECT_EQ("Error: Path too long: " + tooLong + "\n", console.Take());
}

// A file is present whether or not it can be opened now; a folder is no file.
TEST_F(StreamTest, FileIsPresentAsksForTheFileNotItsContents) {
    ScratchDir scratch;
    ASSERT_TRUE(WriteWholeFile(scratch.Path("a.txt"), "a"));
    ASSERT_TRUE(CreateDirectoryA(scratch.Path("sub").c_str(), nullptr));
    // Share mode 0 keeps any other open out while the handle is held, yet the file still counts as
    // present.
    HANDLE held = CreateFileA(scratch.Path("a.txt").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FileIsPresent(scratch.Path("a.txt").c_str()));
    CloseHandle(held);
    EXPECT_FALSE(FileIsPresent(scratch.Path("sub").c_str()));
    EXPECT_FALSE(FileIsPresent(scratch.Path("missing").c_str()));
}

}  // namespace
