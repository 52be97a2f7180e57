import { Component, type ReactNode } from 'react';
import { captureException } from '../bridge/errorReporting';

// A render failure anywhere below replaces the page with a fixed line and goes to the error
// reports (sent only while the reporting gate is open).
export class ErrorBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: Error) {
    captureException(error);
  }

  render() {
    if (this.state.failed) return <p className="boundary-fallback">Something went wrong.</p>;
    return this.props.children;
  }
}
