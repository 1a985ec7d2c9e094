// The window over the scripted link library: what the operator sees when the library refuses a
// write (a loopback printer cannot be made to refuse one on cue).
#include "DFUThread.h"
#include "FakeThornlet.h"
#include "PrinterLinkTurn.h"
#include "WindowFixture.h"
#include "mdlGlobal.h"

namespace {

using namespace vcl;

class RefusedWrite : public WindowFixture {
  protected:
    void SetUp() override {
        fake::Current() = fake::Script{};
        fake::Current().writeCode = -106;
        CreateAndShow();
        AppendPrinterRow(*window->lvPortList, {u"QN518", u"127.0.13.96", u"", u"255.255.255.0",
                                               u"127.0.13.1", u"9100", u"OFF", u"", u"", u""});
        input::ClickRow(*window->lvPortList, 0);
    }
    const TListItem& Row() const { return *window->lvPortList->Item(0); }
};

TEST_F(RefusedWrite, SetEthernetParaRefusedShowsTheErrorAndSendsNoBlock) {
    input::EditText(*window->Edit4, u"127.0.13.196");
    Backend().AnswerMessageBox(kIdOk);
    input::Click(*window->Button1);
    const auto& boxes = Backend().MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);  // the confirmation, then the error
    EXPECT_EQ(boxes[1].Request.Text, ErrWriteData);
    EXPECT_EQ(boxes[1].Request.Caption, MsgTitleError);
    EXPECT_EQ(boxes[1].Request.Flags, 16u);
    const auto writes = fake::Current().Writes();
    ASSERT_EQ(writes.size(), 1u);  // "Set_Ethernet_Para" alone
    EXPECT_EQ(writes[0], std::vector<uint8_t>({0x1F, 0x73, 0x02}));
    EXPECT_EQ(LastResult, -106);
    EXPECT_EQ(Row().SubItems[1], u"127.0.13.96");  // the row keeps its values
    EXPECT_EQ(fake::Current().Count("PortClose"), 1);
    EXPECT_FALSE(HoldsLinkTurn());
}

TEST_F(RefusedWrite, OperationsSayNothingOfARefusedWrite) {
    for (TButton* button : {window->Button3, window->Button4}) input::Click(*button);
    EXPECT_TRUE(Backend().MessageBoxes().empty());
    EXPECT_EQ(fake::Current().Writes().size(), 2u);
    EXPECT_EQ(LastResult, -106);
    EXPECT_TRUE(SelfTestLock);  // the lock starts all the same
}

}  // namespace
