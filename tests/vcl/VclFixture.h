// The fixture of the toolkit's tests: the application on the headless backend, with its
// records cleared, and a form to put controls on.
#pragma once

#include <gtest/gtest.h>

#include "headless/HeadlessBackend.h"
#include "vcl/Forms.h"

class VclTest : public ::testing::Test {
  protected:
    VclTest() {
        vcl::Application->Initialize();
        backend().ClearRecords();
        form->SetClientSize(400, 300);
    }
    ~VclTest() override {
        vcl::Application->SetMainForm(nullptr);
        delete form;
    }

    static vcl::headless::HeadlessBackend& backend() { return vcl::headless::Current(); }

    template <typename Control>
    Control* Add(int left, int top, int width, int height, vcl::TControl* parent = nullptr) {
        auto* control = new Control(form);
        control->SetParent(parent == nullptr ? form : parent);
        control->SetBounds(left, top, width, height);
        return control;
    }

    vcl::TForm* form = new vcl::TForm(nullptr);
};
