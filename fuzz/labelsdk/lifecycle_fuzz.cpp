// Handles created, opened, used, destroyed and used again in any order, with stale and forged
// pointers among the live ones: a handle that is not live must answer QEL_ERR_HANDLE and never
// be read, and a live one must never answer it.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>

#include "cpcl_run.h"
#include "fuzz_input.h"
#include "larkwire.h"
#include "printer.h"

namespace {

void Check(bool holds) {
    if (!holds) std::abort();
}

constexpr const char* kModels[] = {"QLR80", "QN80", "unknown", "Unknown", ""};
constexpr const char16_t* kWideModels[] = {u"QLR80", u"QN80", u""};
constexpr const char* kDescriptors[] = {"FILE,/dev/null", "FILE,", "NET,1.2.3", "USB,1"};

class Lifecycle {
  public:
    ~Lifecycle() {
        for (void* handle : live_) Check(QelPrinterDestroy(handle) == 0);
        larkwire::QelCpclStatus = 0;
    }

    void Step(FuzzInput& in) {
        const auto op = in.Take<uint8_t>();
        void*& slot = slots_[in.Take<uint8_t>() % slots_.size()];
        const auto pick = in.Take<uint8_t>();
        switch (op % 10) {
            case 0:
                Create(slot, pick);
                break;
            case 1:
                Expect(slot, QelPrinterDestroy(slot));
                live_.erase(slot);
                break;
            case 2:
                Expect(slot, QelPortOpenA(slot, kDescriptors[pick % std::size(kDescriptors)]));
                break;
            case 3:
                Expect(slot, QelPortOpenW(slot, pick % 2 ? u"FILE,/dev/null" : u""));
                break;
            case 4:
                Expect(slot, QelPortClose(slot));
                break;
            case 5:
                Expect(slot, QelWriteData(slot, "data", pick % 5));
                break;
            case 6: {
                char buffer[8];
                int got = 0;
                Expect(slot, QelReadData(slot, buffer, pick % 9, &got));
                break;
            }
            case 7:
                Expect(slot, CPCL_AddText(slot, 0, pick % 2 ? 0 : 2, 0, 0, 0, "x"));
                break;
            case 8:
                Expect(slot, CPCL_AddTextW(slot, 0, 0, 0, 0, 0, pick % 2 ? u"x" : u""));
                larkwire::QelCpclStatus = 0;
                break;
            default:
                slot = pick % 2 ? &forged_ : slots_[pick % slots_.size()];
                break;
        }
    }

  private:
    void Create(void*& slot, uint8_t pick) {
        void* made = nullptr;
        if (pick % 3 == 0) {
            QelPrinterCreatorA(&made, kModels[pick / 3 % std::size(kModels)]);
        } else if (pick % 3 == 1) {
            QelPrinterCreatorW(&made, kWideModels[pick / 3 % std::size(kWideModels)]);
        } else {
            made = QelPrinterCreatorS(kModels[pick / 3 % std::size(kModels)]);
        }
        if (made == nullptr) return;
        Check(live_.insert(made).second);  // a live handle is never handed out twice
        slot = made;
    }

    // A stale pointer may name a live handle again once its memory is reused.
    void Expect(void* handle, int result) const {
        Check((result == QEL_ERR_HANDLE) == (live_.count(handle) == 0));
    }

    std::array<void*, 6> slots_{};
    std::set<void*> live_;
    larkwire::QelPrinter forged_{larkwire::QEL_PRINTER_MAGIC};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    Lifecycle lifecycle;
    for (int step = 0; step < 64 && in.Rest().size() >= 3; ++step) lifecycle.Step(in);
    return 0;
}
