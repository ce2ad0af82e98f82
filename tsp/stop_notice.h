// The notice by which the TSP manager tells the provider server thread that it stops: a
// VYCSTRING INFO (command 1, subcommand 5) whose identifier and data are these two texts.
// The server thread stops all notify-pipe traffic when it receives it. Both sides take the
// texts from here.
//
// Platform-free: no Windows header.
#pragma once

constexpr const char* K_VYTSP_STOP_NOTICE_IDENTIFIER = "TSPMGR";
constexpr const char* K_VYTSP_STOP_NOTICE_DATA = "STOP";
