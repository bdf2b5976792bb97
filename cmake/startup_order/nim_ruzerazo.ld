/* Start-up order of nim_ruzerazo: the functions that ran until the login window was shown
   and the program idle, at a first start and at a returning user's, written by
   scripts/record_startup_order.py. The linker adds it to its default script
   (cmake/TalvoHelpers.cmake, talvo_shipped_link). */
SECTIONS
{
  .text.startup_order :
  {
    *(".text._ZN7nim_sdk8RoomCore5StartEv")
    *(".text._ZNSt17_Function_handlerIFvvEZN7nim_sdk8RoomCore5StartEvE3$_6E10_M_managerERSt9_Any_dataRKS5_St18_Manager_operation")
    *(".text._ZNSt17_Function_handlerIFvvEZN7nim_sdk8RoomCore5StartEvE3$_6E9_M_invokeERKSt9_Any_data")
    *(".text._ZNSt8_Rb_treeIlSt4pairIKlN7nim_sdk8RoomCore4RoomEESt10_Select1stIS5_ESt4lessIlESaIS5_EE8_M_eraseEPSt13_Rb_tree_nodeIS5_E")
    *(".text.nim_ruzerazo_init")
    *(".text.nim_ruzerazo_reg_enter_cb")
    *(".text.nim_ruzerazo_reg_exit_cb")
    *(".text.nim_ruzerazo_reg_link_condition_cb")
    *(".text.nim_ruzerazo_reg_receive_msg_cb")
    *(".text.nim_ruzerazo_reg_receive_notification_cb")
    *(".text.nim_ruzerazo_reg_send_msg_ack_cb")
  }
}
INSERT BEFORE .text;
