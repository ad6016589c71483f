/*
 * Passes page views to the world's analytics client through one persistent component. Awake keeps
 * the first copy and connects it; the static calls look that copy up again and do nothing when
 * there is none.
 */
#include "services/GoogleAnalytics.h"

namespace pelluvia {

namespace {
GoogleAnalytics* InstanceOf(World& world) {
  for (auto* ga : world.FindObjectsOfType<GoogleAnalytics>(true))
    if (ga->gameObject().persistent()) return ga;
  return nullptr;
}
}  // namespace

void GoogleAnalytics::Awake() {
  // This search must come before DontDestroyOnLoad below: once marked persistent, this object
  // would find itself and be destroyed as a duplicate.
  if (InstanceOf(world())) {
    world().Destroy(&gameObject());
    return;
  }
  world().DontDestroyOnLoad(gameObject());
  isInstance_ = true;
  Connect();
}

void GoogleAnalytics::OnDestroy() { m_ga = nullptr; }

void GoogleAnalytics::Connect() {
  if (!m_ga) {
    m_ga = world().services().analytics;
    if (m_ga) m_ga->Configure(profileId, appname, appversion);
  }
}

// Each page view is an analytics session of its own.
void GoogleAnalytics::SendScreenTitle(const std::string& screenTitle) {
  if (!m_ga) return;
  m_ga->StartSession();
  m_ga->SendAppView(screenTitle);
  m_ga->EndSession();
}

void GoogleAnalytics::Send(World& world, const std::string& screenTitle) {
  GoogleAnalytics* instance = InstanceOf(world);
  if (!instance) return;
  instance->SendScreenTitle(screenTitle);
  Log::Info("{}", screenTitle);
}

void GoogleAnalytics::Reconfigure(World& world) {
  GoogleAnalytics* instance = InstanceOf(world);
  // Connect skips a client it already holds, so the settings are passed again directly.
  if (instance && instance->m_ga) instance->m_ga->Configure(instance->profileId, instance->appname, instance->appversion);
}

}  // namespace pelluvia
