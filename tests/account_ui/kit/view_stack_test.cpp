// The view base and the stack of shown views: initialisation once, show and hide with their
// stack entries, navigation from the top down, the persistent list, and the overlay's timer.

#include <stdexcept>

#include "account_ui/kit/account_service_auto_destroy.h"
#include "account_ui/kit/base_ui_view.h"
#include "account_ui/kit/kit_fixture.h"
#include "platform/base/errors.h"

namespace Quillmarsh::Services::Accounts::Utils::UI::testing {
namespace {

// Counts the calls that reach a view and then leaves the real work to BaseUIView. The two flags
// let a test make the view fail, or decline an event, without changing the stack's code.
class CountingView : public BaseUIView {
 public:
  void InitView() override {
    ++inits;
    BaseUIView::InitView();
  }
  // The count goes up first, so a call that throws is counted too. Returning false means the event
  // was not handled, which lets the stack ask the next view. With both flags set, throwing wins.
  bool OnEvent(NavigationEvent navigationEvent) override {
    ++events;
    if (throws) throw std::runtime_error("view failed");
    if (passes) return false;
    return BaseUIView::OnEvent(navigationEvent);
  }
  int inits = 0;
  int events = 0;
  bool throws = false;
  bool passes = false;
};

class ViewStackTest : public KitTest {
 protected:
  // The active flag is set before the component is added, because a view on an active object is
  // initialised at creation, while one on an inactive object waits for its first show or hide.
  CountingView& MakeView(const std::string& name, bool active) {
    auto& object = qm::engine::GameObject::Create(name, canvas_);
    object.SetActive(active);
    return object.AddComponent<CountingView>();
  }
};

TEST_F(ViewStackTest, InitialisesOnceAtCreationOrFirstShowOrHide) {
  auto& created = MakeView("created", true);
  EXPECT_EQ(created.inits, 1);
  created.ShowView({});
  EXPECT_EQ(created.inits, 1);

  auto& hidden = MakeView("hidden", false);
  EXPECT_EQ(hidden.inits, 0);
  hidden.HideView({});  // never shown: the stack stays as it was
  EXPECT_EQ(hidden.inits, 1);
  EXPECT_FALSE(hidden.Owner().ActiveSelf());
  // Only `created` was shown. Hiding a view that has no entry must neither remove that entry nor
  // throw.
  ASSERT_EQ(ViewManager::ShowingViews().size(), 1u);
  EXPECT_EQ(ViewManager::PeekView().get(), static_cast<IView*>(&created));
}

TEST_F(ViewStackTest, ShownTwiceIsStackedTwiceAndOneHideTakesBoth) {
  auto& a = MakeView("a", false);
  auto& b = MakeView("b", false);
  a.ShowView({});
  b.ShowView({});
  a.ShowView({});
  EXPECT_TRUE(a.Active());
  EXPECT_TRUE(a.Owner().ActiveSelf());
  // The stack now reads a, b, a from the bottom. Hiding a removes both of its entries, not just
  // the top one, and leaves b alone.
  EXPECT_EQ(ViewManager::ShowingViews().size(), 3u);
  a.HideView({});
  EXPECT_FALSE(a.Active());
  ASSERT_EQ(ViewManager::ShowingViews().size(), 1u);
  EXPECT_EQ(ViewManager::PopView().get(), static_cast<IView*>(&b));
  EXPECT_TRUE(ViewManager::IsViewStackEmpty());
  // On an empty stack both pop and peek throw instead of returning an empty handle, so callers
  // check IsViewStackEmpty first.
  EXPECT_THROW(ViewManager::PopView(), qm::InvalidOperationError);
  EXPECT_THROW(ViewManager::PeekView(), qm::InvalidOperationError);
}

TEST_F(ViewStackTest, BackHidesTheTopViewOnlyAndAThrowingViewIsPassedOver) {
  // With nothing shown, no view can handle the event and the answer is false.
  EXPECT_FALSE(ViewManager::RunNavigationEvent(NavigationEvent::Back));
  auto& a = MakeView("a", false);
  auto& b = MakeView("b", false);
  a.ShowView({});
  b.ShowView({});
  EXPECT_TRUE(ViewManager::RunNavigationEvent(NavigationEvent::Back));
  EXPECT_FALSE(b.Owner().ActiveSelf());
  EXPECT_TRUE(a.Owner().ActiveSelf());
  EXPECT_TRUE(ViewManager::RunNavigationEvent(NavigationEvent::Back));
  EXPECT_FALSE(a.Owner().ActiveSelf());

  // A failing view costs a console line; the next one below is asked.
  a.ShowView({});
  b.ShowView({});
  b.throws = true;
  // The stack is a below b. b is asked first and throws, the exception is logged and kept from the
  // caller, and a then handles the event by hiding itself, hence the true.
  EXPECT_TRUE(ViewManager::RunNavigationEvent(NavigationEvent::Back));
  EXPECT_EQ(CountLogged("view failed"), 1);
  EXPECT_FALSE(a.Owner().ActiveSelf());
}

TEST_F(ViewStackTest, PersistentViewsAreAskedAfterTheShownOnes) {
  auto& shown = MakeView("shown", false);
  // This view is active but is never shown, so it has no stack entry and can only be reached
  // through the persistent list.
  auto& persistent = MakeView("persistent", true);
  ViewManager::AddPersistView(persistent.SelfView());
  ViewManager::AddPersistView(persistent.SelfView());
  EXPECT_TRUE(ViewManager::ExistPersistView(persistent));
  shown.passes = true;
  shown.ShowView({});
  EXPECT_TRUE(ViewManager::RunNavigationEvent(NavigationEvent::Home));
  EXPECT_EQ(shown.events, 1);
  EXPECT_EQ(persistent.events, 1);  // one entry, asked once
  ViewManager::RemovePersistView(persistent);
  EXPECT_FALSE(ViewManager::ExistPersistView(persistent));
  // The shown view is asked again and declines again. With the persistent entry removed nobody is
  // left to handle the event.
  EXPECT_FALSE(ViewManager::RunNavigationEvent(NavigationEvent::Home));
}

TEST_F(ViewStackTest, ADestroyedViewLeavesTheStack) {
  auto& a = MakeView("a", false);
  a.ShowView({});
  a.Owner().Destroy();
  // The destruction is carried out by the frame, so the stack is looked at only after it.
  runtime_.Frame();
  EXPECT_TRUE(ViewManager::IsViewStackEmpty());
  EXPECT_FALSE(ViewManager::RunNavigationEvent(NavigationEvent::Back));
}

// An opening lasts from a show of a hidden view to its next hide: a second show continues it, and
// a reply asked in one opening is not current in the next.
TEST_F(ViewStackTest, EachShowOfAHiddenViewIsANewOpening) {
  auto& view = MakeView("view", false);
  view.ShowView({});
  // The opening is kept by value and can outlive what it refers to. The last check below asks one
  // after its view has been destroyed, as a late reply would.
  const auto first = view.Opening();
  view.ShowView({});
  EXPECT_TRUE(first.IsCurrent());
  view.HideView({});
  EXPECT_FALSE(first.IsCurrent());
  view.ShowView({});
  EXPECT_FALSE(first.IsCurrent());
  const auto second = view.Opening();
  EXPECT_TRUE(second.IsCurrent());
  view.Owner().Destroy();
  runtime_.Frame();
  EXPECT_FALSE(second.IsCurrent());
}

TEST_F(ViewStackTest, AutoDestroyHonoursItsTimeOnceAndNeverWhenNegative) {
  auto& never = qm::engine::GameObject::Create("never", canvas_);
  auto& keep = never.AddComponent<AccountServiceAutoDestroy>();
  keep.d_time = -1;
  auto& soon = qm::engine::GameObject::Create("soon", canvas_);
  // The handle turns false once the object is gone, so the test can ask about it without touching
  // a destroyed object.
  const qm::engine::Handle<qm::engine::GameObject> soonHandle(soon);
  auto& timer = soon.AddComponent<AccountServiceAutoDestroy>();
  timer.d_time = 2;
  timer.OnTaken();
  runtime_.Frame(1s);
  timer.d_time = 10;
  timer.OnTaken();  // pending already: nothing new is scheduled
  // The clock is now at 1.9 seconds of the 2 scheduled. The next frame takes it to 2.1 and the one
  // after lets the destruction finish. Had the second OnTaken replaced the timer with 10 seconds,
  // the object would still be there.
  runtime_.Frame(900ms);
  EXPECT_TRUE(soonHandle);
  runtime_.Frame(200ms);
  runtime_.Frame();
  EXPECT_FALSE(soonHandle);
  RunFor(5);
  EXPECT_FALSE(never.IsDoomed());
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Utils::UI::testing
