# The order of the program's folders, lowest first. A file may include headers of its own
# folder's layer and of the layers below it, never of one above; a folder not listed belongs
# to the nearest listed folder above it in the tree, and a file in no listed folder is an
# error, so a new area takes its place here. Where two folders must call each other, the
# lower one declares a narrow interface and the upper one implements it.
# Checked by the test src_layers (cmake/check_layers.cmake).
set(TALVO_LAYERS
  common                    # rules every reader and writer of JSON shares
  db                        # the thin layer over SQLite
  app                       # the application's services below the shell
  ui                        # windows and controls on the toolkit
  login/records             # account, user, room and tab records
  ruzerazo/session/records  # the room's records
  login/context             # application context and room tabs
  login/db                  # the login-records database
  api                       # the HTTP API client
  im                        # the IM services: what the login starts and the lobby hosts
  login                     # login window and flow
  voice                     # the voice engines behind IAudioService
  ruzerazo/session          # the room session: RuzeRazoManager, the IM bridge, the senders
  ruzerazo/window           # the room window
  ruzerazo/dialogs          # the room's dialogs (password, create room)
  lobby                     # the lobby window: tabs, room lists, search, header, tray
  app/shell                 # start and stop: wires the rest together
)

# Folders nothing outside them includes.
set(TALVO_LAYERS_CLOSED app/shell)
