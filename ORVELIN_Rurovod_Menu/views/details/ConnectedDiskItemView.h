#pragma once

#include "viewmodels/IConnectedDiskItem.h"
#include "views/details/DetailsCardBackground.h"

class ProgressBarView;
class TextView;

// One connected disk on the card background: the drive icon with its name and size, the
// used and available lines, and the bar of the used share.
class ConnectedDiskItemView : public DetailsCardBackground {
    Q_OBJECT
public:
    explicit ConnectedDiskItemView(const IConnectedDiskItem& item, QWidget* parent = nullptr);

    // The same row with the item's new values (the bar glides to its new share).
    void setItem(const IConnectedDiskItem& item);

    TextView* name() const { return name_; }
    TextView* size() const { return size_; }
    TextView* usageSize() const { return usageSize_; }
    TextView* availableSize() const { return availableSize_; }
    ProgressBarView* bar() const { return bar_; }

private:
    TextView* name_;
    TextView* size_;
    TextView* usageSize_;
    TextView* availableSize_;
    ProgressBarView* bar_;
};
