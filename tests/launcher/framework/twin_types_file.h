#pragma once

// The body of each file of twin_types.h: included by both, it declares in an unnamed namespace
// a `Twin` and a `TwinNote` of the including file's own, and the file's operations on them.

#include <exception>
#include <memory>
#include <string>

#include "launcher/framework/event_group.h"
#include "launcher/framework/event_message.h"
#include "launcher/framework/event_sender.h"
#include "launcher/framework/singleton_creator.h"
#include "twin_types.h"

namespace Builtin::Tests::Twins {
namespace {

using namespace Builtin::Common::Framework;

// This file's mark and note weight, set by `ThisFileTwins`.
std::string gMark;
int gWeight = 0;
int* gHeard = nullptr;
std::unique_ptr<EventGroup> gGroup;

class Twin : public ISingleton {
 public:
  void OnCreate(const CreateParam&) override {}
  void OnUpdate() override {}
  void OnDestroy() override {}
  std::string mark = gMark;
};

struct TwinNote : EventMessage<TwinNote> {
  int weight = gWeight;
};

void Hear(std::shared_ptr<TwinNote> note) {
  if (gHeard && note->weight == gWeight) ++*gHeard;
}

TwinOps ThisFileTwins(std::string mark, int weight) {
  gMark = std::move(mark);
  gWeight = weight;
  return {
      [] {
        try {
          SingletonCreator::CreateSingleton<Twin>();
          return std::string("made");
        } catch (const std::exception& error) {
          return std::string(error.what());
        }
      },
      [] {
        auto found = SingletonCreator::GetSingleton<Twin>();
        return found ? found->mark : std::string("none");
      },
      [](int* heard) {
        gHeard = heard;
        EventSender::AddListener<TwinNote>(Listener<TwinNote>(&Hear));
      },
      [] { return EventSender::SendMessage(std::make_shared<TwinNote>()); },
      [](int* heard) {
        gHeard = heard;
        gGroup = std::make_unique<EventGroup>();
        gGroup->AddListener<TwinNote>(Listener<TwinNote>(&Hear));
      },
      [] { gGroup.reset(); },
  };
}

}  // namespace
}  // namespace Builtin::Tests::Twins
