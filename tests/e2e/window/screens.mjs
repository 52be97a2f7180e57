// One line per screen group for the smoke test of the real window: how its profile is prepared
// (settings, a signed-in session) and a selector that matches once the group's screen shows.
const personalDone = { local_only: true, onboarding_completed: true, capture_consent_version: 1, consented: true };

export const SMOKE_SCREENS = [
  { name: 'shell', settings: personalDone, ready: '.app .nav-item' },
];

// What the benchmarks open: the first screen a user who finished setting up sees.
export const FIRST_SCREEN = SMOKE_SCREENS[0];
