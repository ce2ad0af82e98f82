// Resource ids of the service program (dialogs, icon, strings) and its dialog's control ids.
// Included by service.rc, so it holds only #define lines.
#pragma once

#define IDD_VY_ABOUTBOX 100
#define IDD_VY_SERVICE_DIALOG 102
#define IDR_VY_MAINFRAME 128
#define IDS_VY_ABOUTBOX 101
#define IDS_VY_SOCKETS_INIT_FAILED 104
#define IDM_VY_ABOUTBOX 0x0010

#define IDC_VY_DIAL 1000
#define IDC_VY_LOGBOX 1001
#define IDC_VY_TARGETNMB 1002
#define IDC_VY_TEST 1003
#define IDC_VY_OFFERINGNMB 1004
#define IDC_VY_LISTEN 1005
#define IDC_VY_STATISTICS 1006
#define IDC_VY_LISTEN_LABEL 1007
#define IDC_VY_LISTEN_COUNT 1008
#define IDC_VY_DIAL_LABEL 1009
#define IDC_VY_DIAL_COUNT 1010
#define IDC_VY_ROOT_LABEL 1011
#define IDC_VY_ROOT_COUNT 1012
#define IDC_VY_CLIENT_LABEL 1013
#define IDC_VY_CLIENT_COUNT 1014
#define IDC_VY_IPADDRESS 1015
#define IDC_VY_LOGTOFILE 4
