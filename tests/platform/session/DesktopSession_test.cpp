#include <gtest/gtest.h>

#include "platform/session/DesktopSession.h"
#include "platform/combine/PassthroughSubject.h"

namespace {

class FixedWorkspace : public IWorkspace {
public:
    explicit FixedWorkspace(bool supported) : supported_(supported) {}
    combine::Publisher<ActivatedApplication> didActivateApplication() override {
        return subject_.eraseToAnyPublisher();
    }
    bool isSupported() const override { return supported_; }

private:
    bool supported_;
    combine::PassthroughSubject<ActivatedApplication> subject_;
};

}  // namespace

TEST(DesktopSession, TheFirstSupportedBackendIsTakenElseTheFirstUnknown) {
    struct Case {
        const char* name;
        std::vector<bool> supported;
        int chosen;
        bool warned;
    };
    for (const Case& c : {
             Case{"first supported", {true, true}, 0, false},
             Case{"second supported", {false, true}, 1, false},
             Case{"none supported", {false, false}, 0, true},
         }) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<IWorkspace>> workspaces;
        std::vector<DesktopSession::Backend> backends;
        int made = 0;
        for (bool supported : c.supported) {
            workspaces.push_back(std::make_shared<FixedWorkspace>(supported));
            backends.push_back([&, w = workspaces.back()] {
                ++made;
                return DesktopSession{w, nullptr, nullptr};
            });
        }
        DesktopSession session = DesktopSession::choose(backends);
        EXPECT_EQ(session.workspace, workspaces[static_cast<size_t>(c.chosen)]);
        EXPECT_EQ(session.known, !c.warned);
        // A backend after the chosen one is never made (it would open its connections).
        EXPECT_EQ(made, c.warned ? static_cast<int>(c.supported.size()) : c.chosen + 1);
    }
}
