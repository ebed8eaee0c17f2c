#pragma once
// Keeps the process-wide movie frame-rate settings for the life of a test and puts them back
// afterwards, with no frame-rate asker installed.

#include "image/MovieReader.h"

#include <cstdint>

class MovieSettingsGuard {
public:
    MovieSettingsGuard() = default;
    ~MovieSettingsGuard()
    {
        MovieFrameRate = m_rate;
        MovieFrameDuration = m_duration;
        AskMovieFrameRate = m_ask;
        MovieFrameRateAsked = m_asked;
        MovieAvgTimePerFrame = m_avg;
        SetMovieFrameRateAsker(nullptr);
    }
    MovieSettingsGuard(const MovieSettingsGuard&) = delete;
    MovieSettingsGuard& operator=(const MovieSettingsGuard&) = delete;

private:
    double m_rate = MovieFrameRate;
    double m_duration = MovieFrameDuration;
    int m_ask = AskMovieFrameRate;
    int m_asked = MovieFrameRateAsked;
    std::int64_t m_avg = MovieAvgTimePerFrame;
};
