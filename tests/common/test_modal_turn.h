#pragma once
// A modal turn made of a function, for tests of the dialog hosts: it records the owners
// each modal dialog began and ended over and counts its turns.
#include <functional>
#include <utility>
#include <vector>

#include "platform/dialog.h"

namespace testing_support {

class TestModalTurn : public plat::ModalTurn {
public:
    // turn returns false to say the program is ending; none: it never is.
    explicit TestModalTurn(std::function<bool()> turn = nullptr) : m_turn(std::move(turn)) {}
    void Begin(plat::WindowHandle owner) override { begun.push_back(owner); }
    void End(plat::WindowHandle owner) override { ended.push_back(owner); }
    bool Turn() override {
        ++turns;
        return m_turn ? m_turn() : true;
    }

    std::vector<plat::WindowHandle> begun, ended;
    int turns = 0;

private:
    std::function<bool()> m_turn;
};

}  // namespace testing_support
