/*
 * Gives a HostLog an in-memory stdio stream to write to, so that a test can read the text back or
 * count its lines.
 */
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/common/host_log.h"

namespace winhop::test {

// A HostLog whose lines the test reads back.
class CapturedLog {
public:
    CapturedLog() : file_(open_memstream(&data_, &size_)), log{linux_host::HostLog::Level::Normal, file_} {}
    ~CapturedLog() {
        if (file_) std::fclose(file_);
        std::free(data_);
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::string text() {
        // open_memstream brings data_ and size_ up to date only on a flush or close, so the flush
        // comes before either is read.
        std::fflush(file_);
        return std::string(data_ ? data_ : "", size_);
    }
    int lines() {
        const std::string all = text();
        int n = 0;
        for (char c : all) n += c == '\n';
        return n;
    }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;

public:
    const linux_host::HostLog log;
};

}  // namespace winhop::test
