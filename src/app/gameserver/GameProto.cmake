# The demo game server's message catalogue (demo/proto, compiled by protoc) and the server's logic that
# has no sockets: a library of its own, so that tests and fuzz targets reach it without the whole app.
file(GLOB game_protos CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/demo/proto/*.proto)
file(GLOB game_logic_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/logic/*.cpp)
set(game_proto_out ${CMAKE_CURRENT_BINARY_DIR}/gameproto)
file(MAKE_DIRECTORY ${game_proto_out})
set(game_proto_sources)
foreach(proto ${game_protos})
  get_filename_component(stem ${proto} NAME_WE)
  list(APPEND game_proto_sources ${game_proto_out}/${stem}.pb.cc)
  add_custom_command(OUTPUT ${game_proto_out}/${stem}.pb.cc ${game_proto_out}/${stem}.pb.h
                     COMMAND protobuf::protoc --cpp_out=${game_proto_out} -I ${PROJECT_SOURCE_DIR}/demo/proto ${proto}
                     DEPENDS ${proto} VERBATIM)
endforeach()
add_library(vantra_gamelogic STATIC ${game_logic_sources} ${game_proto_sources})
target_include_directories(vantra_gamelogic PUBLIC ${game_proto_out} ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vantra_gamelogic PUBLIC vantra_net protobuf::libprotobuf)

# The same catalogue as a descriptor set, for scripts that load it into the "pb" module.
set(VANTRA_GAME_DESCRIPTORS ${game_proto_out}/game.desc CACHE INTERNAL "descriptor set of demo/proto")
add_custom_command(OUTPUT ${VANTRA_GAME_DESCRIPTORS}
                   COMMAND protobuf::protoc --include_imports --descriptor_set_out=${VANTRA_GAME_DESCRIPTORS}
                           -I ${PROJECT_SOURCE_DIR}/demo/proto ${game_protos}
                   DEPENDS ${game_protos} VERBATIM)
add_custom_target(vantra_game_descriptors ALL DEPENDS ${VANTRA_GAME_DESCRIPTORS})
add_dependencies(vantra_gamelogic vantra_game_descriptors)
