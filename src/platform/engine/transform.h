#pragma once

// The placement of a `GameObject` relative to its parent: local position, rotation (also as
// Euler angles in degrees) and scale, and the conversions between world and local space. Every
// object has exactly one; a subtype (a UI rectangle) may replace it. Main thread only.

#include "platform/engine/component.h"
#include "platform/engine/vectors.h"

namespace qm::engine {

class Transform : public Component {
 public:
  Vector3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 position);
  Quaternion LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion rotation);
  Vector3 LocalEulerAngles() const { return localRotation_.ToEuler(); }
  void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::FromEuler(degrees)); }
  Vector3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vector3 scale);

  Vector3 Position() const;
  void SetPosition(Vector3 world);
  Quaternion Rotation() const;
  void SetRotation(Quaternion world);
  Vector3 EulerAngles() const { return Rotation().ToEuler(); }
  // The world scale, exact without rotation and approximate with it.
  Vector3 LossyScale() const;

  // Local point of this transform -> world, and back.
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  // Directions: rotation only.
  Vector3 TransformDirection(Vector3 local) const { return Rotation().Rotate(local); }
  Vector3 InverseTransformDirection(Vector3 world) const {
    return Rotation().Inverse().Rotate(world);
  }

  void CopyFrom(const Component& source, const CloneMap& map) override;

 protected:
  // Called after any local placement change; subtypes that cache layout mark it dirty.
  virtual void OnPlacementChanged() {}

 private:
  const Transform* ParentTransform() const;

  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::One();
};

}  // namespace qm::engine
