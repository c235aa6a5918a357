/*
 * Keeps the plug-in in one slot that current() fills on demand and setCurrentForTests() replaces;
 * the desktop's answers are queued and reach the listener later.
 */
#include "game/social/SocialPlugin.h"

#include <utility>

#include "engine/base/MainQueue.h"
#include "engine/platform/JniBridge.h"
#include "game/social/JavaSocialPlugin.h"

namespace game {

namespace {

std::unique_ptr<SocialPlugin>& currentPlugin() {
    // Never deleted, so the plug-in in the slot is not destroyed during static teardown.
    static auto* plugin = new std::unique_ptr<SocialPlugin>;
    return *plugin;
}

}  // namespace

SocialPlugin& SocialPlugin::current() {
    std::unique_ptr<SocialPlugin>& plugin = currentPlugin();
    if (!plugin) {
        if (engine::JniBridge::hasJavaVM()) {
            plugin = std::make_unique<JavaSocialPlugin>();
        } else {
            plugin = std::make_unique<DesktopSocialPlugin>();
        }
    }
    return *plugin;
}

void SocialPlugin::setCurrentForTests(std::unique_ptr<SocialPlugin> plugin) {
    // The old plug-in dies here; a desktop one must have no answer still queued, since its lambdas
    // hold a bare this.
    currentPlugin() = std::move(plugin);
}

// Answered through the main queue, as a platform's plug-in answers: never inside the call.
void DesktopSocialPlugin::login() {
    engine::MainQueue::i().post([this] {
        // listener_ is read when the task runs, so a listener replaced or cleared after the call
        // is respected.
        if (listener_) listener_->onLogin(false, kNotAvailable);
    });
}

void DesktopSocialPlugin::requestReadPermissions(const std::vector<std::string>& permissions) {
    (void)permissions;
    engine::MainQueue::i().post([this] {
        if (listener_) listener_->onPermission(false, kNotAvailable);
    });
}

}  // namespace game
