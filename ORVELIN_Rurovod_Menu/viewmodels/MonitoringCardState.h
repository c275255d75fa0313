#pragma once

#include "viewmodels/ObservableObject.h"

// The hover and details state that every monitor card's view model keeps, written once
// for the five card view models and their preview twins. Card is the card's protocol.
template <class Card>
class MonitoringCardState : public Card {
public:
    bool isHover() const override { return isHover_.get(); }
    void setIsHover(bool value) override { isHover_.set(value); }
    bool isShowDetails() const override { return isShowDetails_.get(); }
    void setIsShowDetails(bool value) override { isShowDetails_.set(value); }
    void toggleShowDetails() override {
        isShowDetails_.modify([](bool& value) { value = !value; });
    }

private:
    Published<bool> isHover_{*this, false};
    Published<bool> isShowDetails_{*this, false};
};
