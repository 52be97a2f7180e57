// One line per screen group for the smoke test of the real window: how its profile is prepared
// (settings, a signed-in session), a selector that matches once the group's screen shows, and
// optional steps (a script to run, then the selector to wait for).
const personalDone = { local_only: true, onboarding_completed: true, capture_consent_version: 1, consented: true };
const click = (selector) => `document.querySelector(${JSON.stringify(selector)}).click();`;

export const SMOKE_SCREENS = [
  { name: 'shell', settings: personalDone, ready: '.app .nav-item' },
  {
    name: 'settings',
    settings: personalDone,
    ready: '.app .nav-item',
    steps: [{ run: click('.nav-group--app .nav-item:last-child'), until: '[data-app-version="1.7.22"]' }],
  },
  {
    name: 'setup',
    ready: '.persona-card.focal',
    steps: [
      { run: click('.persona-card.focal'), until: '.capture-pips > .on:nth-child(1)' },
      { run: click('.capture-next'), until: '.capture-pips > .on:nth-child(2)' },
      { run: click('.capture-next'), until: '.capture-pips > .on:nth-child(3)' },
      { run: click('.capture-next'), until: '.app .nav-item' },
    ],
  },
];

// What the benchmarks open: the first screen a user who finished setting up sees.
export const FIRST_SCREEN = SMOKE_SCREENS[0];
