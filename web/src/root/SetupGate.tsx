import type { Gate } from './derive';

// The setup screens (welcome, sign-in, workspace choice, onboarding) take this place; until they
// exist the frame stays empty.
export function SetupGate({ gate }: { gate: Exclude<Gate, 'loading' | 'shell'> }) {
  return <div className="login welcome" data-gate={gate} />;
}
