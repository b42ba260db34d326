#pragma once
// The YMODEM trace of one tool transfer ("extract.data", "restore.dat" in
// the program's folder), open for as long as this lives and closed on
// every path out.

#include "AppFolders.h"
#include "CGenerator.h"
#include "RegularFile.h"

#include <cstdio>

class YmodemTraceFile
{
public:
    explicit YmodemTraceFile(const QString& name)
    {
        QString notAFile; // no trace is all a FIFO there costs
        g_pYmodemTrace = RegularFile::OpenForWriting(AppDataFile(name), "w", notAFile);
    }
    ~YmodemTraceFile()
    {
        if (g_pYmodemTrace)
            std::fclose(g_pYmodemTrace);
        g_pYmodemTrace = nullptr;
    }
    YmodemTraceFile(const YmodemTraceFile&) = delete;
    YmodemTraceFile& operator=(const YmodemTraceFile&) = delete;
};
