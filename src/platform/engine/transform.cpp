/*
 * Holds a local position, rotation and scale and works out world values on each call by walking up
 * the parents. The world setters bring their value into the parent's space and then use the local
 * setters, so these changes also reach OnPlacementChanged.
 */
#include "platform/engine/transform.h"

#include "platform/engine/game_object.h"

namespace qm::engine {

const Transform* Transform::ParentTransform() const {
  const GameObject* parent = Owner().Parent();
  return parent ? &parent->GetTransform() : nullptr;
}

void Transform::SetLocalPosition(Vector3 position) {
  localPosition_ = position;
  OnPlacementChanged();
}

void Transform::SetLocalRotation(Quaternion rotation) {
  localRotation_ = rotation;
  OnPlacementChanged();
}

void Transform::SetLocalScale(Vector3 scale) {
  localScale_ = scale;
  OnPlacementChanged();
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  // Scale, then rotation, then position. Unrotated, with scale 2 and position x = 5, a local x of
  // 1 becomes 7 in the parent.
  Vector3 point = localPosition_ + localRotation_.Rotate(Vector3::Scale(local, localScale_));
  const Transform* parent = ParentTransform();
  return parent ? parent->TransformPoint(point) : point;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  const Transform* parent = ParentTransform();
  const Vector3 inParent = parent ? parent->InverseTransformPoint(world) : world;
  // Undoes TransformPoint in reverse order, outermost parent first: x = 7 less 5 is 2, and
  // unscaled by 2 gives 1.
  return Vector3::Unscale(localRotation_.Inverse().Rotate(inParent - localPosition_), localScale_);
}

Vector3 Transform::Position() const {
  const Transform* parent = ParentTransform();
  return parent ? parent->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 world) {
  const Transform* parent = ParentTransform();
  SetLocalPosition(parent ? parent->InverseTransformPoint(world) : world);
}

Quaternion Transform::Rotation() const {
  const Transform* parent = ParentTransform();
  return parent ? parent->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion world) {
  const Transform* parent = ParentTransform();
  // The parent's rotation multiplies from the left in Rotation, so its inverse goes on the left
  // here.
  SetLocalRotation(parent ? parent->Rotation().Inverse() * world : world);
}

Vector3 Transform::LossyScale() const {
  const Transform* parent = ParentTransform();
  // Multiplies scales only; rotations between the levels are not taken into account.
  return parent ? Vector3::Scale(parent->LossyScale(), localScale_) : localScale_;
}

void Transform::CopyFrom(const Component& source, const CloneMap& map) {
  Component::CopyFrom(source, map);
  const auto& from = static_cast<const Transform&>(source);
  localPosition_ = from.localPosition_;
  localRotation_ = from.localRotation_;
  localScale_ = from.localScale_;
  OnPlacementChanged();
}

}  // namespace qm::engine
