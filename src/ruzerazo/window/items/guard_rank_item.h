// GuardRankItem: one entry of a host's guard ranking: rank, avatar, nickname, time left and a
// badge per level held. Creation: construct; fill from "ruzerazo/guard_rank_item.xml";
// InitControl; SetGuardRank; add to the list. No click handling. UI thread only; download
// notices are brought to the UI thread, bound weakly to the row.
#pragma once

#include <string>

#include "platform/base/callback.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "ruzerazo/session/room_list_records.h"

class GuardRankItem : public ui::ListContainerElement {
 public:
  static constexpr wchar_t kSkin[] = L"ruzerazo/guard_rank_item.xml";

  GuardRankItem() = default;
  ~GuardRankItem() override;

  virtual void InitControl();
  // Shows the entry with its rank counted from 1. A badge shows only for a level held (a text
  // neither empty nor "0": the service words "none" as "0").
  virtual void SetGuardRank(const GuardRankModel& entry, int rank);

  const GuardRankModel& entry() const { return entry_; }

 private:
  void OnHttpDownload(const std::string& id, const std::wstring& path);

  ui::Label* number_ = nullptr;
  ui::Control* head_image_ = nullptr;
  ui::Label* name_ = nullptr;
  ui::Label* guard_detail_ = nullptr;
  ui::Control* guard_gold_ = nullptr;
  ui::Control* guard_silver_ = nullptr;
  ui::Control* guard_bronze_ = nullptr;
  GuardRankModel entry_;
  nbase::StdClosure unregister_download_;
};
