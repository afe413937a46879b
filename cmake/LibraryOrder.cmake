# The libraries linked into the program, in building order: each links and includes only
# libraries before it. Where an earlier library must reach a later one it declares an interface
# that the later one implements, and the program joins them.
#
# The platform layers come first: they stand for the system and use no engine library, but for
# the sound layer, which logs through the core. game_param holds the value types the script
# engine passes (GAIParam, list texts) and net_packets the records client and server exchange:
# both use the core alone and stand before their first user.
set(ENGINE_LIBRARY_ORDER
  platform_codepage platform_clock platform_debug platform_sync platform_fs platform_input
  platform_window platform_d3d platform_d3dx platform_dynlib platform_sysinfo platform_font
  platform_net platform_crash platform_video
  engine_base engine_core platform_sound
  game_param engine_script
  engine_app
  net_packets
  scene items net
  gameserver ai units sites player
  client)

# The game server's libraries run without a screen: besides the order, they never reach these.
set(ENGINE_HEADLESS_LIBRARIES gameserver ai units sites player)
set(ENGINE_SCREEN_LIBRARIES engine_app scene items platform_window platform_d3d platform_d3dx)

# Called by engine_library and platform_layer: the folders whose sources and headers make up
# the library.
function(engine_library_folders name)
  set_property(GLOBAL APPEND PROPERTY ENGINE_LIBRARY_FOLDERS "${name}=${ARGN}")
endfunction()

# Writes the declared link graph and the folders for the library_order test.
function(engine_library_order_graph file)
  get_property(folders GLOBAL PROPERTY ENGINE_LIBRARY_FOLDERS)
  set(text "set(ORDER ${ENGINE_LIBRARY_ORDER})\nset(FOLDERS \"${folders}\")\n")
  string(APPEND text "set(HEADLESS ${ENGINE_HEADLESS_LIBRARIES})\nset(SCREEN ${ENGINE_SCREEN_LIBRARIES})\n")
  foreach(library IN LISTS ENGINE_LIBRARY_ORDER)
    if(NOT TARGET ${library})
      continue()
    endif()
    get_target_property(type ${library} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${library} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${library} LINK_LIBRARIES)
    endif()
    get_target_property(multiplicity ${library} LINK_INTERFACE_MULTIPLICITY)
    string(APPEND text "set(LINKS_${library} \"${links}\")\nset(MULTIPLICITY_${library} \"${multiplicity}\")\n")
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()
