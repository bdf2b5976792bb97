# The test binaries that run longest, with what each took in the sanitizer build on 2 cores
# (seconds, at two tests a core), so CTest starts them first on a fresh machine. Those that
# mostly wait (a minute of lost links, retry timers of 2 s, real-time play-out, peers) also run
# in shards side by side. Any test not listed costs nothing and runs whole.
# Two minutes of an order's cooldown in real time, beside the program (160 s in the plain build).
talvo_long_test(room_window_orders_e2e_tests COST 240 SHARDS 2)
talvo_long_test(im_delivery_e2e_tests COST 200 SHARDS 2)
talvo_long_test(room_window_wait_e2e_tests COST 200 SHARDS 2)
talvo_long_test(room_window_speakers_e2e_tests COST 190 SHARDS 2)
talvo_long_test(room_e2e_tests COST 140 SHARDS 2)
talvo_long_test(room_window_online_e2e_tests COST 135 SHARDS 2)
talvo_long_test(lobby_e2e_tests COST 105 SHARDS 2)
# Five program runs beside im_peer clients, one a shard (in four shards they took 36 to 81 s
# a shard in the sanitizer build on a loaded machine).
talvo_long_test(lobby_chat_e2e_tests COST 140 SHARDS 5)
talvo_long_test(room_gift_banner_e2e_tests COST 100 SHARDS 2)
talvo_long_test(room_three_peer_e2e_tests COST 95 SHARDS 2)
# Not yet measured in the sanitizer build: 35 to 67 s in the plain one on a loaded machine.
talvo_long_test(room_window_blind_date_e2e_tests COST 90 SHARDS 2)
# Six program runs beside peers (the panel, the player, its ends): 49 s plain, not yet measured
# in the sanitizer build.
talvo_long_test(room_window_gifts_e2e_tests COST 90 SHARDS 2)
talvo_long_test(login_e2e_tests COST 80 SHARDS 2)
# Two rich-text peers on a virtual X server a test: 12-16 s plain on an idle machine, 31-36 s
# on a loaded one; not yet measured in the sanitizer build.
talvo_long_test(richtext_xvfb_e2e_tests COST 80 SHARDS 2)
talvo_long_test(room_window_e2e_tests COST 80)
# Three program runs writing the rings into a file: 81 s in the sanitizer build on a loaded
# machine.
talvo_long_test(lobby_ring_e2e_tests COST 80 SHARDS 2)
talvo_long_test(music_mixing_e2e_tests COST 80 SHARDS 2)
# The kit on private sound servers, players started and heard: 32 s plain on a loaded machine,
# mostly waiting.
talvo_long_test(audiohook_unittests COST 35 SHARDS 2)
talvo_long_test(room_window_leave_e2e_tests COST 70)
talvo_long_test(app_e2e_tests COST 60 SHARDS 2)
talvo_long_test(voice_zego_unittests COST 45 SHARDS 3)
talvo_long_test(room_window_state_e2e_tests COST 45)
talvo_long_test(voice_room_faults_e2e_tests COST 45 SHARDS 2)
talvo_long_test(room_session_e2e_tests COST 40)
talvo_long_test(room_window_seat_e2e_tests COST 35)
talvo_long_test(audio_settings_e2e_tests COST 35)
talvo_long_test(room_window_restart_e2e_tests COST 30)
talvo_long_test(nim_talk_e2e_tests COST 35)
talvo_long_test(ui_room_rows_tests COST 33)
talvo_long_test(im_peer_e2e_tests COST 31)
talvo_long_test(voice_room_e2e_tests COST 29)
talvo_long_test(voicelink_unittests COST 27)
talvo_long_test(ui_room_window_tests COST 26)
talvo_long_test(nim_link_e2e_tests COST 24)
talvo_long_test(voice_sdk_e2e_tests COST 24)
talvo_long_test(room_session_unittests COST 23 SHARDS 2)
talvo_long_test(voice_engines_on_sdk_unittests COST 18)
