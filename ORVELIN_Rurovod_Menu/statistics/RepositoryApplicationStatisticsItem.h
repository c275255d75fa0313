#pragma once

#include "statistics/IRepositoryApplicationStatisticsItem.h"

class RepositoryApplicationStatisticsItem : public IRepositoryApplicationStatisticsItem {
public:
    RepositoryApplicationStatisticsItem(std::string create_time, std::string category, std::string name,
                                        double time_use, double time_non_use)
        : create_time_(std::move(create_time)),
          category_(std::move(category)),
          name_(std::move(name)),
          time_use_(time_use),
          time_non_use_(time_non_use) {}

    const std::string& create_time() const override { return create_time_; }
    const std::string& category() const override { return category_; }
    const std::string& name() const override { return name_; }
    double time_use() const override { return time_use_; }
    double time_non_use() const override { return time_non_use_; }

private:
    std::string create_time_;
    std::string category_;
    std::string name_;
    double time_use_;
    double time_non_use_;
};
