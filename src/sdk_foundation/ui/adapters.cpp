#include "sdk_foundation/ui/adapters.h"

#include <charconv>

#include "platform/base/ascii_case.h"
#include "platform/base/console.h"

namespace Quillmarsh::ScreenAdapt {

namespace {

std::vector<std::string> SplitBars(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const auto bar = text.find('|', start);
    parts.push_back(text.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return parts;
}

template <class T>
std::optional<T> ParseNumber(const std::string& text) {
  T value{};
  const auto* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

}  // namespace

void AnimatorAdapt::ApplyConfig(const AnimatorAdaptConfig& config) {
  auto* animator = mComponent();
  if (!animator) return;
  for (std::size_t index = 0; index < config.animParams.size(); ++index) {
    const auto parts = SplitBars(config.animParams[index]);
    const auto type = qm::ToLowerAscii(parts[0]);
    const std::string name = parts.size() > 1 ? parts[1] : "";
    const std::string value = parts.size() > 2 ? parts[2] : "";
    // Entries that lack a part or whose value does not parse are skipped with a warning, which
    // names the entry by its place, not its text.
    const auto skip = [index] {
      qm::Log::Warning("AnimatorAdapt: bad parameter entry " + std::to_string(index + 1));
    };
    if (type == "int") {
      if (auto number = ParseNumber<int>(value); number && !name.empty()) {
        animator->SetInteger(name, *number);
      } else {
        skip();
      }
    } else if (type == "float") {
      if (auto number = ParseNumber<float>(value); number && !name.empty()) {
        animator->SetFloat(name, *number);
      } else {
        skip();
      }
    } else if (type == "bool") {
      const auto word = qm::ToLowerAscii(value);
      if ((word == "true" || word == "false") && !name.empty()) {
        animator->SetBool(name, word == "true");
      } else {
        skip();
      }
    } else if (type == "trigger") {
      if (!name.empty()) {
        animator->SetTrigger(name);
      } else {
        skip();
      }
    } else {
      qm::Log::Error("不支持的类型：" + parts[0]);
    }
  }
  if (!config.animName.empty()) animator->Play(config.animName);
}

void CallbackAdapt::ApplyConfig(const CallbackAdaptConfig& config) {
  config.changeCallback.Invoke(&Owner(), config.param);
}

void CameraAdapt::ApplyConfig(const CameraAdaptConfig& config) {
  if (auto* camera = mComponent()) camera->SetOrthographicSize(config.orthographicSize);
}

void CameraAdapt::CopyProperty(CameraAdaptConfig& config) {
  if (auto* camera = mComponent()) config.orthographicSize = camera->OrthographicSize();
}

void CanvasAdapt::ApplyConfig(const CanvasAdaptConfig& config) {
  if (auto* scaler = mComponent()) {
    scaler->SetReferenceResolution(config.referenceResolution);
    scaler->SetMatchWidthOrHeight(config.matchWidthOrHeight);
  }
}

void CanvasAdapt::CopyProperty(CanvasAdaptConfig& config) {
  if (auto* scaler = mComponent()) {
    config.referenceResolution = scaler->ReferenceResolution();
    config.matchWidthOrHeight = scaler->MatchWidthOrHeight();
  }
}

void GridLayoutGroupAdapt::ApplyConfig(const GridLayoutGroupAdaptConfig& config) {
  auto* grid = mComponent();
  if (!grid) return;
  grid->SetPadding(config.padding);
  grid->SetCellSize(config.cellSize);
  grid->SetSpacing(config.spacing);
  grid->SetStartCorner(config.startCorner);
  grid->SetStartAxis(config.startAxis);
  grid->SetChildAlignment(config.childAlignment);
  grid->SetConstraint(config.constraint);
  grid->SetConstraintCount(config.constraintCount);
}

void GridLayoutGroupAdapt::CopyProperty(GridLayoutGroupAdaptConfig& config) {
  auto* grid = mComponent();
  if (!grid) return;
  config.padding = grid->GetPadding();
  config.cellSize = grid->CellSize();
  config.spacing = grid->Spacing();
  config.startCorner = grid->StartCorner();
  config.startAxis = grid->GetStartAxis();
  config.childAlignment = grid->ChildAlignment();
  config.constraint = grid->GetConstraint();
  config.constraintCount = grid->ConstraintCount();
}

void RectTransformAdapt::ApplyConfig(const RectTransformAdaptConfig& config) {
  if (config.useIsActive) Owner().SetActive(config.isActive);
  auto* rect = mComponent();
  if (!rect) return;
  rect->SetAnchorMin(config.anchorMin);
  rect->SetAnchorMax(config.anchorMax);
  rect->SetSizeDelta(config.sizeDelta);
  rect->SetAnchoredPosition({config.anchoredPosition.x, config.anchoredPosition.y});
  rect->SetLocalEulerAngles(config.localEulerAngles);
  rect->SetLocalScale(config.localScale);
  rect->SetPivot(config.pivot);
}

void RectTransformAdapt::CopyProperty(RectTransformAdaptConfig& config) {
  config.isActive = Owner().ActiveSelf();
  auto* rect = mComponent();
  if (!rect) return;
  config.anchorMin = rect->AnchorMin();
  config.anchorMax = rect->AnchorMax();
  config.sizeDelta = rect->SizeDelta();
  config.localPosition = rect->LocalPosition();
  const auto anchored = rect->AnchoredPosition();
  config.anchoredPosition = {anchored.x, anchored.y, 0};
  config.localEulerAngles = rect->LocalEulerAngles();
  config.localScale = rect->LocalScale();
  config.pivot = rect->Pivot();
}

void ScrollRectAdapt::ApplyConfig(const ScrollRectConfig& config) {
  if (auto* scroll = mComponent()) {
    scroll->SetVertical(config.vertical);
    scroll->SetHorizontal(config.horizontal);
  }
}

void ScrollRectAdapt::CopyProperty(ScrollRectConfig& config) {
  if (auto* scroll = mComponent()) {
    config.vertical = scroll->Vertical();
    config.horizontal = scroll->Horizontal();
  }
}

void TransformAdapt::ApplyConfig(const TransformAdaptConfig& config) {
  Owner().SetActive(config.isActive);
  auto& transform = Owner().GetTransform();
  transform.SetLocalPosition(config.localPosition);
  transform.SetLocalEulerAngles(config.localEulerAngles);
  transform.SetLocalScale(config.localScale);
}

void TransformAdapt::CopyProperty(TransformAdaptConfig& config) {
  config.isActive = Owner().ActiveSelf();
  const auto& transform = Owner().GetTransform();
  config.localPosition = transform.LocalPosition();
  config.localEulerAngles = transform.LocalEulerAngles();
  config.localScale = transform.LocalScale();
}

void TransformAdapt::OnLateUpdate() {
  if (const auto& config = CurrentConfig(); config && config->updateApply) ApplyConfig(*config);
}

}  // namespace Quillmarsh::ScreenAdapt
