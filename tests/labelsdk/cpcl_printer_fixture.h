// A handle of the CPCL model whose port is a loopback printer, with the shared command status
// cleared before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cpcl_run.h"
#include "larkwire.h"
#include "loopback_printer.h"
#include "printer.h"

inline larkwire::QelPrinter* Printer(void* handle) {
    return static_cast<larkwire::QelPrinter*>(handle);
}

class CpclPrinterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        larkwire::QelCpclStatus = 0;
        ASSERT_EQ(QelPrinterCreatorA(&handle, "QLR80"), 0);
        ASSERT_EQ(QelPortOpenA(handle, printer.Descriptor().c_str()), 0);
    }
    void TearDown() override {
        QelPrinterDestroy(handle);
        larkwire::QelCpclStatus = 0;
    }

    // The bytes the printer got since the last call, once `expected` has come.
    std::string Sent(const std::string& expected) {
        const std::string all = printer.WaitForBytes(seen + expected.size());
        std::string fresh = all.substr(seen);
        seen = all.size();
        return fresh;
    }
    // Proves that nothing else was sent: a marker written now is the next thing to arrive.
    std::string SentBeforeMarker() {
        EXPECT_EQ(QelWriteData(handle, "#", 1), 0);
        std::string fresh = Sent("#");
        return fresh.substr(0, fresh.size() - 1);
    }

    LoopbackPrinter printer;
    void* handle = nullptr;
    size_t seen = 0;
};
