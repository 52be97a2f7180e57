// One line per screen group for the smoke test of the real window: how its profile is prepared
// (settings, a signed-in session) and the page expression that is true once the group's screen
// shows.
export const SMOKE_SCREENS = [
  { name: 'root', settings: { local_only: true }, ready: "document.querySelector('#root')?.childElementCount > 0" },
];
