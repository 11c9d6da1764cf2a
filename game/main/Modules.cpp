// Module registrations of this build.
