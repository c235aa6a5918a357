/*
 * Constructor and destructor maintain one non-owning global pointer.
 */
#include "engine/platform/Application.h"

namespace engine {
namespace {

Application* g_instance = nullptr;  // main thread only

}  // namespace

Application* Application::getInstance() {
    return g_instance;
}

Application::Application() {
    g_instance = this;
}

Application::~Application() {
    // If a newer instance took over, its registration must survive.
    if (g_instance == this) g_instance = nullptr;
}

}  // namespace engine
