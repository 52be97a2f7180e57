import { LoadingView } from './LoadingView';

// The session and the settings are not read yet, so the root stays in its loading state.
export function AppRoot() {
  return <LoadingView />;
}
