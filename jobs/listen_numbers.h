// The numbers a listen2 or TAPI listen job is started with: the two numbers to listen on,
// the CTI source number, the phone numbers of the user's own contact, and whether the server
// side started the job.
//
// Platform-free: no Windows header.
#pragma once

#include <string>
#include <vector>

struct CVyListenNumbers {
    std::string firstNumber;
    std::string secondNumber;
    std::string ctiSourceNumber;
    std::vector<std::string> contactNumbers;
    bool startedByServer = false;
};
