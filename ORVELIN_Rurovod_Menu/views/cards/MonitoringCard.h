#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <memory>

#include "views/common/TextView.h"
#include "views/cards/MonitoringCardFrame.h"

class VMFactory;

// A card frame over one card view model: the frame's members go to the view model,
// which the card holds for its whole life. ViewModel is the card's view-model protocol,
// so a preview twin can stand in for the real view model.
template <class ViewModel>
class MonitoringCard : public MonitoringCardFrame {
public:
    const std::shared_ptr<ViewModel>& viewModel() const { return viewModel_; }

protected:
    MonitoringCard(std::shared_ptr<ViewModel> viewModel, std::shared_ptr<VMFactory> vmFactory, QWidget* parent)
        : MonitoringCardFrame(std::move(vmFactory), parent), viewModel_(std::move(viewModel)) {}

    bool isHover() const override { return viewModel_->isHover(); }
    void setIsHover(bool value) override { viewModel_->setIsHover(value); }
    bool isShowDetails() const override { return viewModel_->isShowDetails(); }
    void setIsShowDetails(bool value) override { viewModel_->setIsShowDetails(value); }
    void toggleShowDetails() override { viewModel_->toggleShowDetails(); }

    std::shared_ptr<ViewModel> viewModel_;
};

// The pieces the cards' contents are built from, all in the interface's text colour.
namespace CardParts {

// A symbol scaled to fit inside side x side.
QLabel* icon(const QString& symbol, int side, QWidget* parent);
// A text in "SFUIDisplay-Medium" at the size given; animated, its changes cross-fade.
TextView* text(double size, bool animatesChanges, QWidget* parent);
// The title row of a card: icon (14 x 14), title in Medium 14 (elided when short of
// room), then a flexible space unless the caller adds more.
QHBoxLayout* titleRow(const QString& symbol, TextView* title, QWidget* parent);

inline constexpr int kRowSpacing = 8;  // the default spacing between the items of a row

}  // namespace CardParts
